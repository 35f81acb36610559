// The stored-setting list: the writer's eight setting slots in a report list with in-place
// editing of the setting file name. The rules are StoredSetList's; this shows its rows and
// hands it the operator's clicks.
#pragma once

#include <QDialog>
#include <memory>

#include "language.h"
#include "message_boxes.h"
#include "stored_set_list.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class StoredSetDialog;
}

namespace qelshell {

class StoredSetDialog final : public QDialog, private StoredSetAsks {
    Q_OBJECT
  public:
    // `asks`: null for the real save dialog and entry dialog; tests pass their own.
    StoredSetDialog(StoredSetInputs inputs, Language language, MessageBoxes& boxes,
                    QWidget* parent = nullptr, StoredSetAsks* asks = nullptr);
    ~StoredSetDialog() override;

    void accept() override;
    const StoredSetResult& result() const { return list_.Result(); }
    QTreeWidget* slotList() const;

  private:
    void Fill();
    void OnDoubleClick(QTreeWidgetItem* item);
    std::optional<std::string> SettingSavePath() override;
    std::optional<SettingEntry> EnterSetting(const SettingEntryInputs& inputs) override;

    Language language_;
    MessageBoxes& boxes_;
    std::unique_ptr<Ui::StoredSetDialog> ui_;
    StoredSetList list_;
    bool filling_ = false;
};

}  // namespace qelshell
