/*
 * Fills the panel texts from the front-end layer's set-up panel and stored-image view of the
 * session; only the first row depends on the writer kind.
 */
#include "panel_format.h"

#include <commands/setup_panel.h>
#include <setup/setting_layout.h>

namespace qelshell {
namespace {

struct VoltageRow {
    uint8_t code;
    const char* text;
};

constexpr VoltageRow kVoltages[] = {{0x50, "5V"}, {0x33, "3.3V"}, {0x00, "ﾀｰｹﾞｯﾄ電圧"}};

}  // namespace

std::string SupplyVoltageText(uint8_t code) {
    for (const VoltageRow& row : kVoltages) {
        // The first matching code wins; a code not in the table gives an empty text.
        if (row.code == code) return row.text;
    }
    return {};
}

PanelTexts PanelFrom(const SessionBlock& session, Language language, bool gang) {
    const qel::commands::SetupPanel panel = qel::commands::SetupPanelOf(session);
    PanelTexts texts;
    // The gang writer shows the slot number; the single writer shows the default setting's supply
    // voltage, and without a default setting that row keeps what PanelTexts starts with.
    if (gang) texts.setNumber = panel.settingNumber;
    const bool present = session.DefaultSetPresent != 0;
    if (!gang && present) {
        texts.setNumber = SupplyVoltageText(session.SettingImage[qel::setup::set::kSupplyVoltage]);
    }
    texts.settingFile = panel.settingFile;
    texts.parameterFile = panel.parameterFile;
    texts.device = panel.targetDevice;
    texts.oscillator = panel.oscillator;
    texts.mode = panel.operationMode;
    // An interface kind that names no method keeps what is shown; without a default setting
    // there is nothing to keep.
    texts.method = present ? panel.method : std::optional<std::string>(std::string());
    texts.speed = present ? panel.speed : std::optional<std::string>(std::string());
    const qel::commands::StoredImageView image =
        qel::commands::StoredImageViewOf(session, language == Language::Japanese);
    texts.hexName = image.name;
    texts.hexCrc = image.crc;
    texts.hexStamp = image.timestamp;
    return texts;
}

}  // namespace qelshell
