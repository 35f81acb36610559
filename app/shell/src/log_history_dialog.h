// The single writer's log history dialog: the OK and NG counts, up to 31 NG events, save to a
// text file and clear. Its texts and rules are LogHistoryView's.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "language.h"
#include "log_history_view.h"
#include "message_boxes.h"

namespace Ui {
class LogHistoryDialog;
}

namespace qelshell {

class LogHistoryDialog final : public QDialog {
    Q_OBJECT
  public:
    // The file a save writes; nullopt when the operator cancelled.
    using AskPath = std::function<std::optional<std::string>()>;

    // `askPath`: empty for the real save dialog; tests pass their own.
    LogHistoryDialog(qel::commands::LogHistory log, Language language, MessageBoxes& boxes,
                     std::string caption, QWidget* parent = nullptr, AskPath askPath = {});
    ~LogHistoryDialog() override;

    // Left with OK after the log was cleared in it: the writer's counters are to be cleared.
    bool ClearedAndAccepted() const { return result() == Accepted && view_.Cleared(); }

  private:
    void Show();
    void Save();
    void Clear();

    LogHistoryView view_;
    MessageBoxes& boxes_;
    std::string caption_;
    AskPath askPath_;
    std::unique_ptr<Ui::LogHistoryDialog> ui_;
};

}  // namespace qelshell
