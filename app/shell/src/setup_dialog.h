// The setup dialog's widgets. The rules and the conversation with the writer are
// SetupDialogFlow's; this shows its state and hands it the operator's actions. The dialog takes
// the session's notifications through its own adapter while it is open.
#pragma once

#include <QDialog>
#include <memory>

#include "file_dialogs.h"
#include "message_boxes.h"
#include "setup_dialog_flow.h"

class QComboBox;

namespace Ui {
class SetupDialog;
}

namespace qelshell {

class NotifyReceiver;
class QelWindowAdapter;

class SetupDialog final : public QDialog, private SetupDialogHost {
    Q_OBJECT
  public:
    // `lists` answers "ｾﾚｸﾄ"; `port` is the library unless a test scripts the writer.
    SetupDialog(SetupDialogInputs inputs, MessageBoxes& boxes, FileDialogs& lists,
                QWidget* parent = nullptr, SetupWriterPort* port = nullptr);
    ~SetupDialog() override;

    SetupDialogEnd end() const { return end_; }
    SetupDialogFlow& flow() { return *flow_; }

    void accept() override;
    void reject() override;

  private:
    void Refresh() override;
    void Finish(SetupDialogEnd end) override;
    void Connect();
    void ConnectCombo(QComboBox* combo, void (SetupDialogState::*choose)(int));
    void Select();

    SetupDialogInputs inputs_;
    MessageBoxes& boxes_;
    FileDialogs& lists_;
    std::unique_ptr<Ui::SetupDialog> ui_;
    NotifyReceiver* receiver_ = nullptr;
    std::unique_ptr<QelWindowAdapter> adapter_;
    std::unique_ptr<SetupDialogFlow> flow_;
    SetupDialogEnd end_ = SetupDialogEnd::kCancel;
};

}  // namespace qelshell
