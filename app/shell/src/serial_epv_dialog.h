// The single writer's serial-number EPV dialog ("ｼﾘｱﾙNo.付EPV"): one "EPV" per target, the value
// counted on after each success. While open it takes the session's notifications with its own
// window adapter (message kSerialEpvDialogMessage) and gives them back when it closes, whichever
// way; it closes only while no run is in flight.
#pragma once

#include <QDialog>
#include <memory>
#include <optional>

#include "language.h"
#include "message_boxes.h"
#include "notification_redirect.h"
#include "shell_view.h"
#include "single_serial_epv.h"

namespace Ui {
class SerialNumberForm;
}

namespace qelshell {

class NotifyReceiver;
class QelWindowAdapter;

class SerialEpvDialog final : public QDialog, private SingleSerialView {
    Q_OBJECT
  public:
    // `mainView`: the main window's status line and progress bar, written while a run goes on.
    // `addressLimit`: the end address of the current setting's operation range.
    SerialEpvDialog(SessionBlock* session, uint32_t addressLimit, const char* product,
                    Language language, ShellView& mainView, MessageBoxes& boxes,
                    QWidget* parent = nullptr);
    ~SerialEpvDialog() override;

    Ui::SerialNumberForm& form() { return *ui_; }
    bool running() const { return flow_.Running(); }
    bool linkLost() const { return flow_.LinkLost(); }

    void reject() override;
    void done(int result) override;

  private:
    void ShowStatusLine(const std::string& text) override;
    void ShowProgress(int percent) override;
    void ShowValue(const std::string& text) override;
    void EnableButtons(bool enabled) override;
    void GiveBackNotifications();

    std::unique_ptr<Ui::SerialNumberForm> ui_;
    ShellView& mainView_;
    NotifyReceiver* receiver_ = nullptr;
    // Declared before the redirect: the session points back to the main window before the
    // adapter goes.
    std::unique_ptr<QelWindowAdapter> adapter_;
    std::optional<NotificationRedirect> redirect_;
    SingleSerialEpv flow_;
};

}  // namespace qelshell
