// The operator's main window: menus, toolbar, one-pane status bar and the view with the set-up
// information, HEX File, serial-number (gang), status and trace groups and the socket row
// (gang). It shows what the session engine tells it and holds no rules of its own.
#pragma once

#include <QMainWindow>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "language.h"
#include "message_boxes.h"
#include "shell_variant.h"
#include "shell_view.h"

class QAction;
class QLabel;
class QMenu;
class QTimer;

namespace Ui {
class MainView;
}

namespace qelshell {

class FileCommands;
class FileDialogs;
class TransferCommands;
class TransferHost;
class NotifyReceiver;
class QtSetupDialogRunner;
class SetupCommand;
class SetupDialogRunner;
class QelWindowAdapter;
class SessionEngine;
class SocketCell;
class TraceBuffer;

struct WindowOptions {
    std::string writerName;     // empty: the first writer of this kind
    bool traceOn = false;       // the trace check box ticked at start
    bool openSession = true;    // false: no session (tests of the window alone)
    std::string titleSerial{};  // shown in the title when this window drives a chosen writer
};

class MainWindow final : public QMainWindow, private ShellView {
    Q_OBJECT
  public:
    // boxes: null for the real message boxes; tests pass their own.
    MainWindow(const ShellVariant& variant, Language language, WindowOptions options,
               MessageBoxes* boxes = nullptr);
    ~MainWindow() override;

    // The action of a command number (objectName "cmd<number>"), or null.
    QAction* action(int id) const;
    SocketCell* socket(int index) const;
    SessionEngine& engine() { return *engine_; }
    // Tests answer the file commands' dialogs themselves.
    void UseFileDialogs(FileDialogs& dialogs);
    // Tests run the Setup command's dialog themselves.
    void UseSetupDialogRunner(SetupDialogRunner& runner);
    // Tests answer the transfer commands' own dialogs by script.
    void UseTransferHost(TransferHost& host);
    QString traceText() const;  // includes lines not yet shown
    QString statusLine() const;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildMenus();
    void BuildToolBar();
    void BuildView();
    void RunCommand(int id);
    void OpenSession();
    void Reconnect();
    void ShowAbout();
    void UpdateActions();

    // ShellView
    void AppendTrace(const std::string& line) override;
    void ClearTrace() override;
    void ShowStatusLine(const std::string& text) override;
    void ShowProgress(int percent) override;
    void ShowPanel(const PanelTexts& texts) override;
    void ShowSocketCell(int socket, int cell, const std::string& text) override;
    void ShowSocketPicture(int socket, SocketPicture picture) override;
    void ApplyCommandState(const CommandState& state) override;
    void SetStartTimer(bool armed) override;
    void StartButtonPoll(bool on) override;
    void ShowSerialGroup(const SerialGroupTexts& texts) override;
    void AppendMissingNumbers(const std::string& line) override;

    const ShellVariant& variant_;
    Language language_;
    WindowOptions options_;
    std::unique_ptr<MessageBoxes> ownBoxes_;
    MessageBoxes* boxes_;
    std::unique_ptr<Ui::MainView> ui_;
    std::map<int, QAction*> actions_;
    std::vector<QMenu*> menus_;  // in the order of the menu table
    std::array<SocketCell*, 8> sockets_{};
    TraceBuffer* trace_ = nullptr;
    QTimer* startTimer_ = nullptr;
    QTimer* pollTimer_ = nullptr;
    CommandState state_;
    bool shown_ = false;
    bool closing_ = false;

    NotifyReceiver* receiver_ = nullptr;
    std::unique_ptr<QelWindowAdapter> adapter_;
    std::unique_ptr<SessionEngine> engine_;
    std::unique_ptr<FileDialogs> ownDialogs_;
    std::unique_ptr<TransferHost> ownTransferHost_;
    std::unique_ptr<FileCommands> files_;
    std::unique_ptr<QtSetupDialogRunner> setupRunner_;
    std::unique_ptr<SetupCommand> setup_;
    std::unique_ptr<TransferCommands> transfers_;  // ends its image load before the adapter goes
};

}  // namespace qelshell
