/*
 * Glue between the main window and the two serial-number dialogs. Both dialogs take their address
 * limit from the session's setting image, and the engine is told the outcome afterwards.
 */
#include "serial_commands.h"

#include <commands/session_facts.h>
#include <setup/setting_layout.h>

#include "serial_epv_dialog.h"
#include "serial_settings_dialog.h"
#include "shell_texts.h"

namespace qelshell {

uint32_t SerialAddressLimit(SessionEngine& engine) {
    const SessionBlock* session = engine.Session();
    // The range end is read with ImageLe32 from the setting image at offset kRangeEnd.
    return session ? qel::commands::ImageLe32(session->SettingImage, qel::setup::set::kRangeEnd)
                   : 0;
}

void RunSerialSettings(QWidget* parent, SessionEngine& engine, Language language,
                       MessageBoxes& boxes) {
    engine.ClearDisplay();
    SerialSettingsDialog dialog(engine.Serial().Settings(), SerialAddressLimit(engine), language,
                                boxes, parent);
    if (dialog.exec() == QDialog::Accepted) {
        engine.ArmSerial(dialog.settings());
    } else {
        // Any result other than Accepted passes nullopt, so closing the dialog another way disarms
        // instead of keeping earlier settings.
        engine.ArmSerial(std::nullopt);
    }
}

void RunSingleSerialEpv(QWidget* parent, SessionEngine& engine, const ShellVariant& variant,
                        Language language, ShellView& mainView, MessageBoxes& boxes) {
    SerialEpvDialog dialog(engine.Session(), SerialAddressLimit(engine), variant.product, language,
                           mainView, boxes, parent);
    dialog.exec();
    // The operator was told in the dialog; the window now greys the writer commands.
    if (dialog.linkLost()) engine.Disconnect(TextOf(ShellText::UsbError, language));
}

}  // namespace qelshell
