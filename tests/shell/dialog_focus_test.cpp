// Where the keyboard focus stands when a dialog opens, and what Enter presses there: the operator
// starts in the list or field the dialog is about, never in a read-only display.
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "log_history_dialog.h"
#include "setting_entry_dialog.h"
#include "shell_support.h"
#include "stored_set_dialog.h"

using namespace qelshell;
using namespace qelshell::testing;

namespace {

class NoAsks final : public StoredSetAsks {
  public:
    std::optional<std::string> SettingSavePath() override { return {}; }
    std::optional<SettingEntry> EnterSetting(const SettingEntryInputs&) override { return {}; }
};

struct Case {
    const char* dialog;
    std::function<std::unique_ptr<QDialog>(MessageBoxes&, StoredSetAsks&)> open;
    const char* focused;  // object name of the widget that should hold the focus
    QString enterPresses;
};

}  // namespace

class DialogFocusTest : public QObject {
    Q_OBJECT
  private slots:
    void dialogsOpenWhereTheOperatorStarts() {
        const std::vector<Case> cases{
            {"log history",
             [](MessageBoxes& boxes, StoredSetAsks&) {
                 qel::commands::LogHistory log;
                 log.operation = "EPV";
                 log.okCount = 12;
                 log.ngCount = 1;
                 log.rows = {{1, 43}};
                 return std::make_unique<LogHistoryDialog>(log, Language::Japanese, boxes,
                                                           "Dovelin");
             },
             "historyList", "OK"},
            {"stored-setting list",
             [](MessageBoxes& boxes, StoredSetAsks& asks) {
                 StoredSetInputs inputs;
                 inputs.mode = StoredSetMode::Choose;
                 inputs.rows[0] = {"LINE-A", "QF1 SAMPLE"};
                 return std::make_unique<StoredSetDialog>(inputs, Language::English, boxes, nullptr,
                                                          &asks);
             },
             "slotList", "OK"},
        };
        for (const Case& c : cases) {
            ScriptedBoxes boxes;
            NoAsks asks;
            std::unique_ptr<QDialog> dialog = c.open(boxes, asks);
            dialog->show();
            QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
            QWidget* focus = QApplication::focusWidget();
            QVERIFY2(focus && focus->objectName() == QLatin1String(c.focused),
                     (QByteArray(c.dialog) + ": focus on " +
                      (focus ? focus->objectName().toUtf8() : QByteArray("nothing")))
                         .constData());
            QPushButton* byDefault = nullptr;
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->isDefault()) byDefault = button;
            QVERIFY2(byDefault && byDefault->text().contains(c.enterPresses), c.dialog);
        }
    }
};

QTEST_MAIN(DialogFocusTest)
#include "dialog_focus_test.moc"
