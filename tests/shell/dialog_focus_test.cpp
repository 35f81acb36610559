// Where the keyboard focus stands when a dialog opens, and what Enter presses there: the operator
// starts in the list or field the dialog is about, never in a read-only display; Tab passes the
// window's and the dialogs' read-only displays by.
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "log_history_dialog.h"
#include "main_window.h"
#include "setting_entry_dialog.h"
#include "shell_support.h"
#include "stored_set_dialog.h"

using namespace qelshell;
using namespace qelshell::testing;

namespace {

// Answers every request with an empty optional, so any save path or setting entry the dialog asks
// for is declined.
class NoAsks final : public StoredSetAsks {
  public:
    std::optional<std::string> SettingSavePath() override { return {}; }
    std::optional<SettingEntry> EnterSetting(const SettingEntryInputs&) override { return {}; }
};

// The read-only line and text boxes that Tab would stop at.
QStringList TabbedDisplays(QWidget& top) {
    QStringList found;
    for (QWidget* widget : top.findChildren<QWidget*>()) {
        // Only widgets whose focus policy includes the TabFocus bit can be reached by Tab, so the
        // others are skipped even when they are read-only.
        if (!(widget->focusPolicy() & Qt::TabFocus)) continue;
        auto* line = qobject_cast<QLineEdit*>(widget);
        auto* text = qobject_cast<QPlainTextEdit*>(widget);
        // Object names are collected so that a failing comparison names the offending widgets; an
        // unnamed one shows up as an empty string.
        if ((line && line->isReadOnly()) || (text && text->isReadOnly()))
            found << widget->objectName();
    }
    return found;
}

qel::commands::LogHistory SomeLog() {
    qel::commands::LogHistory log;
    log.operation = "EPV";
    log.okCount = 12;
    log.ngCount = 1;
    log.rows = {{1, 43}};
    return log;
}

struct Case {
    const char* dialog;
    // Builds the dialog around the boxes and asks of the current loop pass; those objects must
    // outlive the dialog.
    std::function<std::unique_ptr<QDialog>(MessageBoxes&, StoredSetAsks&)> open;
    const char* focused;  // object name of the widget that should hold the focus
    // Must appear within the text of the dialog's default button, the one Enter presses.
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
                 return std::make_unique<LogHistoryDialog>(SomeLog(), Language::Japanese, boxes,
                                                           "Dovelin");
             },
             "historyList", "OK"},
            {"stored-setting list",
             [](MessageBoxes& boxes, StoredSetAsks& asks) {
                 StoredSetInputs inputs;
                 inputs.mode = StoredSetMode::Choose;
                 // One filled row gives slotList an entry to hold the focus.
                 inputs.rows[0] = {"LINE-A", "QF1 SAMPLE"};
                 return std::make_unique<StoredSetDialog>(inputs, Language::English, boxes, nullptr,
                                                          &asks);
             },
             "slotList", "OK"},
        };
        for (const Case& c : cases) {
            ScriptedBoxes boxes;
            NoAsks asks;
            // The dialog is declared after boxes and asks, so it is destroyed before them.
            std::unique_ptr<QDialog> dialog = c.open(boxes, asks);
            dialog->show();
            // QApplication::focusWidget only reports the dialog's focus once its window is active.
            QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
            QWidget* focus = QApplication::focusWidget();
            QVERIFY2(focus && focus->objectName() == QLatin1String(c.focused),
                     (QByteArray(c.dialog) + ": focus on " +
                      (focus ? focus->objectName().toUtf8() : QByteArray("nothing")))
                         .constData());
            // If several buttons are marked default, the last one found is the one checked.
            QPushButton* byDefault = nullptr;
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->isDefault()) byDefault = button;
            QVERIFY2(byDefault && byDefault->text().contains(c.enterPresses), c.dialog);
        }
    }

    void tabPassesReadOnlyDisplaysBy() {
        ScriptedBoxes boxes;
        MainWindow window(kGangShell, Language::English, WindowOptions{"t", false, false}, &boxes);
        // Focus policies are checked without showing the window, since the policy is a property of
        // each widget whether visible or not.
        QCOMPARE(TabbedDisplays(window), QStringList());
        LogHistoryDialog log(SomeLog(), Language::English, boxes, "Dovelin");
        QCOMPARE(TabbedDisplays(log), QStringList());
    }
};

// QTEST_MAIN supplies main with a QApplication; the .moc include is needed because this Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(DialogFocusTest)
#include "dialog_focus_test.moc"
