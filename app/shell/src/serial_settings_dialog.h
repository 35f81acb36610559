// The gang writer's serial-number settings ("ｼﾘｱﾙNo.付EPV"): address, size, first value and
// counting direction for the serial-number EPV. OK ("設定") keeps the checked settings; a field
// that does not pass leaves the dialog open with a warning.
#pragma once

#include <QDialog>
#include <memory>

#include "language.h"
#include "message_boxes.h"
#include "serial_settings.h"

namespace Ui {
class SerialNumberForm;
}

namespace qelshell {

class SerialSettingsDialog final : public QDialog {
    Q_OBJECT
  public:
    // `highestAddress`: the last address the number may occupy (the setting's range end).
    SerialSettingsDialog(const SerialSettings& current, uint32_t highestAddress, Language language,
                         MessageBoxes& boxes, QWidget* parent = nullptr);
    ~SerialSettingsDialog() override;

    // The confirmed settings, after OK.
    const SerialSettings& settings() const { return settings_; }
    Ui::SerialNumberForm& form() { return *ui_; }

    void accept() override;

  private:
    std::unique_ptr<Ui::SerialNumberForm> ui_;
    uint32_t highestAddress_;
    Language language_;
    MessageBoxes& boxes_;
    SerialSettings settings_;
};

// The fields of the form as the rules read them, and back.
SerialForm ReadSerialForm(const Ui::SerialNumberForm& ui);
void ShowSerialForm(Ui::SerialNumberForm& ui, const SerialForm& form);

}  // namespace qelshell
