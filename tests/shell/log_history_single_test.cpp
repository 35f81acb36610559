// Dovelin's log history against a simulated single writer: the counts and NG rows the writer
// kept, and the log counter clear sent only when the dialog cleared the log and was left with OK.
#include <QAction>
#include <QTest>

#include "command_table.h"
#include "file_support.h"
#include "main_window.h"
#include "shell_support.h"

using namespace qelshell;
using namespace qelshell::testing;

class LogHistorySingleTest : public QObject {
    Q_OBJECT
  private slots:
    void countsRowsAndClear() {
        // Every EPV fails on the target with status 43: two NG events.
        SimulatedWriter writer({"--target-fault", "1:43"}, false);
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        ScriptedDialogs files;
        MainWindow window(kSingleShell, Language::English, WindowOptions{"t", true, true}, &boxes);
        window.UseFileDialogs(files);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().deviceReady, 15000);
        QVERIFY(Settled(window));
        for (int i = 0; i < 2; ++i) {
            window.action(kCmdEpv)->trigger();
            QVERIFY(Settled(window));
        }
        boxes.shown.clear();

        // Left without clearing: no counter clear.
        window.action(kCmdLogHistory)->trigger();
        QVERIFY(Settled(window));
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
        QCOMPARE(files.logs.size(), size_t(1));
        const qel::commands::LogHistory& log = files.logs[0];
        QCOMPARE(log.ngCount, 2u);
        QCOMPARE(log.rows.size(), size_t(2));
        QCOMPARE(log.rows[0].number, 2u);
        QCOMPARE(log.rows[0].code, uint16_t(43));
        QVERIFY(!window.traceText().contains(QStringLiteral("Log Cnt Clear")));

        // Cleared and left with OK: the counters are cleared on the writer.
        files.clearLog = true;
        window.action(kCmdLogHistory)->trigger();
        QVERIFY(Settled(window));
        QCOMPARE(files.logs.size(), size_t(2));
        QCOMPARE(files.logs[1].ngCount, 2u);  // still there when the dialog opened
        QCOMPARE(window.traceText().count(QStringLiteral(">>COMMAND: Log Cnt Clear Command")), 1);
        files.clearLog = false;
        window.action(kCmdLogHistory)->trigger();
        QVERIFY(Settled(window));
        QCOMPARE(files.logs.size(), size_t(3));
        QCOMPARE(files.logs[2].okCount, 0u);
        QCOMPARE(files.logs[2].ngCount, 0u);
        QVERIFY(files.logs[2].rows.empty());
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
    }
};

QTEST_MAIN(LogHistorySingleTest)
#include "log_history_single_test.moc"
