// The stored-setting list, the setting-file entry and the log history dialogs as widgets: rows
// and columns shown, clicks handed to their rules, and what they return.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "log_history_dialog.h"
#include "setting_entry_dialog.h"
#include "shell_support.h"
#include "stored_set_dialog.h"

using namespace qelshell;
using namespace qelshell::testing;

namespace {

// SettingSavePath returns whatever path holds, which is nullopt (a cancel) unless a test sets it.
// EnterSetting always returns nothing.
class Asks final : public StoredSetAsks {
  public:
    std::optional<std::string> SettingSavePath() override { return path; }
    std::optional<SettingEntry> EnterSetting(const SettingEntryInputs&) override { return {}; }
    std::optional<std::string> path;
};

// Rows 0 and 2 are filled, which are slots 01 and 03. The default is number 1 and exists,
// preselect 1 marks the first row, and only one parameter name is offered.
StoredSetInputs Inputs(StoredSetMode mode) {
    StoredSetInputs inputs;
    inputs.mode = mode;
    inputs.rows[0] = {"LINE-A", "QF1 SAMPLE"};
    inputs.rows[2] = {"LINE-C", "QF1 SAMPLE"};
    inputs.defaultExists = true;
    inputs.defaultNumber = 1;
    inputs.preselect = 1;
    inputs.prmNames = {"QF1 SAMPLE"};
    return inputs;
}

template <typename T>
T* Child(QObject& dialog, const char* name) {
    // Null when no child has that object name.
    return dialog.findChild<T*>(QLatin1String(name));
}

void DoubleClick(QTreeWidget* list, int row) {
    // Emits the signal directly on column 0 instead of simulating mouse events, so the dialog's
    // handler runs before this call returns.
    emit list->itemDoubleClicked(list->topLevelItem(row), 0);
}

}  // namespace

class FileDialogsTest : public QObject {
    Q_OBJECT
  private slots:
    // The list always has eight rows. The first column holds a two-digit slot number (row 7 shows
    // "08") and the second holds the setting file name.
    void storedSetListShowsEightRows() {
        ScriptedBoxes boxes;
        Asks asks;
        StoredSetDialog dialog(Inputs(StoredSetMode::Register), Language::English, boxes, nullptr,
                               &asks);
        QTreeWidget* list = dialog.slotList();
        QCOMPARE(list->topLevelItemCount(), 8);
        QCOMPARE(list->headerItem()->text(1), QStringLiteral("SET File Name"));
        QCOMPARE(list->topLevelItem(7)->text(0), QStringLiteral("08"));
        QCOMPARE(list->topLevelItem(2)->text(1), QStringLiteral("LINE-C"));
        QCOMPARE(list->currentItem(), list->topLevelItem(0));  // the preselected row

        // Register on the default row: refused, the list stays open.
        DoubleClick(list, 0);
        // In Register mode the default row (number 1) is refused with one message, and
        // result().number stays 0.
        QCOMPARE(boxes.shown.size(), size_t(1));
        QVERIFY(dialog.result().number == 0);
        // Elsewhere the overwrite question; OK closes with the number.
        boxes.answer = true;
        // Numbers are row index plus one: row 2 gives 3 once the overwrite question is answered
        // yes.
        list->setCurrentItem(list->topLevelItem(2));
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(dialog.result().number, 3u);
        // QDialog::result() is named in full because the dialog's own result() returns the choice.
        QCOMPARE(dialog.QDialog::result(), int(QDialog::Accepted));
    }

    void storedSetListFetchAndLabelEdit() {
        ScriptedBoxes boxes;
        Asks asks;
        asks.path = "/tmp/slot3.set";
        // Japanese texts: the message for the empty slot names it as [02], row 1 plus one.
        StoredSetDialog dialog(Inputs(StoredSetMode::Fetch), Language::Japanese, boxes, nullptr,
                               &asks);
        QTreeWidget* list = dialog.slotList();
        list->topLevelItem(2)->setText(1, QStringLiteral("RENAMED"));  // an in-place edit ends
        DoubleClick(list, 1);                                          // an empty slot
        QCOMPARE(boxes.shown.size(), size_t(1));
        QCOMPARE(boxes.shown[0],
                 std::string(
                     "セッティングファイルアップロード|[02] はセッティングファイルがありません"));
        // In fetch mode, double-clicking a filled row takes its save path from asks and accepts.
        // The in-place rename is reported as edited, with its text.
        DoubleClick(list, 2);
        QCOMPARE(dialog.QDialog::result(), int(QDialog::Accepted));
        QCOMPARE(dialog.result().number, 3u);
        QCOMPARE(dialog.result().fetchPath, std::string("/tmp/slot3.set"));
        QVERIFY(dialog.result().edited);
        QCOMPARE(dialog.result().editedText, std::string("RENAMED"));
    }

    void settingEntryRefusesLongNames() {
        ScriptedBoxes boxes;
        // With true the parameter list is usable and the name box starts empty even though "OLD"
        // is given.
        SettingEntryDialog dialog({true, {"QF1 SAMPLE", "QF2 SAMPLE"}, "OLD"}, Language::English,
                                  boxes);
        QCOMPARE(Child<QComboBox>(dialog, "prmList")->currentIndex(), 0);
        QVERIFY(Child<QLineEdit>(dialog, "nameEdit")->text().isEmpty());
        // 33 characters are refused with a message and no entry. The 32 characters below are
        // accepted with the second parameter name.
        Child<QLineEdit>(dialog, "nameEdit")->setText(QString(33, QLatin1Char('N')));
        dialog.accept();
        QCOMPARE(boxes.shown.size(), size_t(1));
        QVERIFY(!dialog.entry());
        Child<QLineEdit>(dialog, "nameEdit")->setText(QString(32, QLatin1Char('N')));
        Child<QComboBox>(dialog, "prmList")->setCurrentIndex(1);
        dialog.accept();
        QVERIFY(dialog.entry());
        QCOMPARE(dialog.entry()->prmName, std::string("QF2 SAMPLE"));
        // With false the parameter list is disabled and the name box starts with "OLD".
        SettingEntryDialog renaming({false, {"QF1 SAMPLE"}, "OLD"}, Language::English, boxes);
        QVERIFY(!Child<QComboBox>(renaming, "prmList")->isEnabled());
        QCOMPARE(Child<QLineEdit>(renaming, "nameEdit")->text(), QStringLiteral("OLD"));
    }

    void logHistoryDialogClearAndSave() {
        qel::commands::LogHistory log;
        log.operation = "EPV";
        log.okCount = 10;
        log.ngCount = 2;
        // Each row's first value is shown with three digits in the first column: 2 shows as "002".
        log.rows = {{2, 43}, {1, 44}};
        ScriptedBoxes boxes;
        QTemporaryDir dir;
        // Captured by reference, so each save click sees the path's current value: first an
        // unwritable file, then a temporary one.
        std::optional<std::string> path = "/proc/version";
        LogHistoryDialog dialog(log, Language::Japanese, boxes, "Dovelin", nullptr,
                                [&path] { return path; });
        struct {
            QLabel* heading;
            QLineEdit *okCount, *ngCount;
            QTreeWidget* historyList;
            QPushButton *saveButton, *clearButton, *okButton;
        } ui{Child<QLabel>(dialog, "heading"),         Child<QLineEdit>(dialog, "okCount"),
             Child<QLineEdit>(dialog, "ngCount"),      Child<QTreeWidget>(dialog, "historyList"),
             Child<QPushButton>(dialog, "saveButton"), Child<QPushButton>(dialog, "clearButton"),
             Child<QPushButton>(dialog, "okButton")};
        QCOMPARE(ui.heading->text(), QStringLiteral("EPV  OK / NG  数 : "));
        // Counts are right-aligned to six characters: 10 shows as four spaces and "10".
        QCOMPARE(ui.okCount->text(), QStringLiteral("    10"));
        QCOMPARE(ui.historyList->topLevelItemCount(), 2);
        QCOMPARE(ui.historyList->topLevelItem(0)->text(0), QStringLiteral("002"));
        QCOMPARE(ui.historyList->headerItem()->text(1), QStringLiteral("ﾒｯｾｰｼﾞ"));
        QVERIFY(ui.saveButton->isEnabled());

        // A file that cannot be written is named.
        ui.saveButton->click();
        QCOMPARE(boxes.shown.size(), size_t(1));
        QVERIFY(boxes.shown[0].find("/proc/version") != std::string::npos);
        path = dir.filePath(QStringLiteral("log.txt")).toStdString();
        ui.saveButton->click();
        // The second save adds no message and leaves a non-empty file.
        QCOMPARE(boxes.shown.size(), size_t(1));
        QVERIFY(QFileInfo(QString::fromStdString(*path)).size() > 0);

        // A declined clear keeps both rows. An accepted clear empties the list, shows a zero count
        // and disables both buttons. ClearedAndAccepted turns true only once OK closes the dialog.
        boxes.answer = false;
        ui.clearButton->click();
        QCOMPARE(ui.historyList->topLevelItemCount(), 2);
        boxes.answer = true;
        ui.clearButton->click();
        QCOMPARE(ui.historyList->topLevelItemCount(), 0);
        QCOMPARE(ui.ngCount->text(), QStringLiteral("     0"));
        QVERIFY(!ui.clearButton->isEnabled());
        QVERIFY(!ui.saveButton->isEnabled());
        QVERIFY(!dialog.ClearedAndAccepted());
        ui.okButton->click();
        QVERIFY(dialog.ClearedAndAccepted());
    }

    void logHistoryDialogEmptyLogHasNoButtons() {
        ScriptedBoxes boxes;
        // An empty log starts with both buttons disabled, and rejecting reports no clear.
        LogHistoryDialog dialog({}, Language::English, boxes, "Dovelin");
        QVERIFY(!Child<QPushButton>(dialog, "clearButton")->isEnabled());
        QVERIFY(!Child<QPushButton>(dialog, "saveButton")->isEnabled());
        dialog.reject();
        QVERIFY(!dialog.ClearedAndAccepted());
    }
};

// Runs every private slot of FileDialogsTest under a QApplication created by the macro.
QTEST_MAIN(FileDialogsTest)
#include "file_dialogs_test.moc"
