// The setting-file entry dialog: a setting file name and, when offered, the writer's parameter
// file it is made for. Its rule is AcceptSettingEntry.
#pragma once

#include <QDialog>
#include <memory>
#include <optional>

#include "language.h"
#include "message_boxes.h"
#include "setting_entry.h"

namespace Ui {
class SettingEntryDialog;
}

namespace qelshell {

class SettingEntryDialog final : public QDialog {
    Q_OBJECT
  public:
    SettingEntryDialog(SettingEntryInputs inputs, Language language, MessageBoxes& boxes,
                       QWidget* parent = nullptr);
    ~SettingEntryDialog() override;

    void accept() override;
    const std::optional<SettingEntry>& entry() const { return entry_; }

  private:
    SettingEntryInputs inputs_;
    Language language_;
    MessageBoxes& boxes_;
    std::unique_ptr<Ui::SettingEntryDialog> ui_;
    std::optional<SettingEntry> entry_;
};

}  // namespace qelshell
