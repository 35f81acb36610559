// Dovelin end to end against a writer-sim daemon of the single writer: the start fills the
// set-up panel and names the writer's serial number in the About box, an EPV runs, the device
// checksum, signature and security results are traced even with the trace off, and a start
// that never answers ends with the time-out message and Reconnect.
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include "about_box.h"
#include "command_table.h"
#include "main_window.h"
#include "session_engine.h"
#include "shell_support.h"
#include "shell_variant.h"

using namespace qelshell;
using namespace qelshell::testing;

class DovelinTest : public QObject {
    Q_OBJECT
  private slots:
    void startEpvAndTracedResults() {
        SimulatedWriter writer({"--writer-version", "2.05"}, false);
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        MainWindow window(kSingleShell, Language::English, WindowOptions{"t", false, true}, &boxes);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().deviceReady, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().idle, 5000);
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
        auto* device = window.findChild<QLabel*>(QStringLiteral("deviceValue"));
        auto* voltage = window.findChild<QLabel*>(QStringLiteral("setNumberValue"));
        QVERIFY(device && voltage);
        QCOMPARE(device->text(), QStringLiteral("QF1-060A"));
        QCOMPARE(voltage->text(), QStringLiteral("5V"));
        QCOMPARE(window.engine().About().serialNumber, std::string("SIMSINGLE0001"));
        {
            AboutBox about(kSingleShell, window.engine().About(), &window);
            bool named = false;
            for (QLabel* label : about.findChildren<QLabel*>())
                named = named || label->text() == QStringLiteral("SIMSINGLE0001");
            QVERIFY(named);
        }

        window.action(kCmdEpv)->trigger();
        QVERIFY(!window.engine().State().idle);
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().idle, 30000);
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
        QVERIFY(window.action(kCmdEpv)->isEnabled());
        QVERIFY(window.traceText().isEmpty());  // the trace is off

        // Each result is one line, shown although the trace is off.
        const struct {
            int id;
            QString line;
        } results[] = {
            {kCmdChecksum, QStringLiteral("CheckSum> ")},
            {kCmdSignature, QStringLiteral("Signature > OK")},
            {kCmdSecurity, QStringLiteral(">Security : OK")},
        };
        for (const auto& result : results) {
            QTRY_VERIFY_WITH_TIMEOUT(window.action(result.id)->isEnabled(), 5000);
            window.action(result.id)->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().idle, 30000);
            QTRY_VERIFY_WITH_TIMEOUT(window.traceText().contains(result.line), 2000);
            QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
        }
        const QString checksum = window.traceText()
                                     .section(QStringLiteral("CheckSum> "), 1, 1)
                                     .section(QLatin1Char('\n'), 0, 0)
                                     .trimmed();
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-F]{4}$")).match(checksum).hasMatch(),
                 qPrintable(window.traceText()));
    }

    // An old writer firmware is named once per run, after the first start, and blocks nothing.
    void oldFirmwareNamedOnce() {
        SimulatedWriter writer({"--writer-version", "2.02"}, false);
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        MainWindow window(kSingleShell, Language::English, WindowOptions{"t", false, true}, &boxes);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().deviceReady, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().idle, 5000);
        QCOMPARE(boxes.shown,
                 std::vector<std::string>{"Warning|Renew it because firmware version is old."});
        QVERIFY(window.action(kCmdEpv)->isEnabled());

        writer.Stop();
        writer.Restart();
        QVERIFY(writer.Ready());
        window.action(kCmdBlank)->trigger();  // the old link is gone: Reconnect is offered
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().linkLost, 20000);
        const size_t shown = boxes.shown.size();
        window.action(kCmdReconnect)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().deviceReady, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().idle, 5000);
        QCOMPARE(boxes.shown.size(), shown);
    }

    // The writer cannot tell its serial number: the start goes on, the About box has none.
    void serialNumberUnreadable() {
        SimulatedWriter writer({"--writer-version", "2.05"}, false);
        QVERIFY(writer.Ready());
        QVERIFY(QFile::remove(qEnvironmentVariable("QEL_WRITER_DIR") + "/t.serial"));
        ScriptedBoxes boxes;
        MainWindow window(kSingleShell, Language::English, WindowOptions{"t", false, true}, &boxes);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(
            window.engine().State().deviceReady || window.engine().State().linkLost, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().idle, 5000);
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
        QVERIFY(window.engine().State().deviceReady);
        QCOMPARE(window.engine().About().serialNumber, std::string());
        window.action(kCmdEpv)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().idle, 30000);
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
    }

    // A target that fails the EPV: one message with the record's own text, back to idle and
    // ready for the next target.
    void epvFailure() {
        SimulatedWriter writer({"--writer-version", "2.05", "--target-fault", "1:43"}, false);
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        MainWindow window(kSingleShell, Language::English, WindowOptions{"t", true, true}, &boxes);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().deviceReady, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().idle, 5000);
        window.action(kCmdEpv)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown.empty(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().idle, 5000);
        QCOMPARE(boxes.shown.size(), size_t(1));
        QVERIFY2(QString::fromStdString(boxes.shown[0]).startsWith("Dovelin|"),
                 boxes.shown[0].c_str());
        const QString text = QString::fromStdString(boxes.shown[0]).mid(8);
        QVERIFY(!text.isEmpty());
        QVERIFY2(window.traceText().contains(text.trimmed()), qPrintable(window.traceText()));
        QVERIFY(window.engine().State().deviceReady);
        QVERIFY(window.action(kCmdEpv)->isEnabled());
        QVERIFY(!window.engine().State().linkLost);
    }

    // The writer never answers the start exchange: after five seconds the time-out message,
    // the window and trace kept, Reconnect offered.
    void startTimeOut() {
        SimulatedWriter writer({"--writer-version", "2.05", "--silent", "0x01"}, false);
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        MainWindow window(kSingleShell, Language::English, WindowOptions{"t", true, true}, &boxes);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown.empty(), 15000);
        QVERIFY2(boxes.shown.size() == 1, Joined(boxes.shown).c_str());
        QCOMPARE(
            QString::fromStdString(boxes.shown[0]),
            QString::fromUtf8("Dovelin|A time-out occurred. Confirm Power switch configuration "
                              "\nRestart a target and the GUI"));
        QVERIFY(window.engine().State().linkLost);
        QVERIFY(window.action(kCmdReconnect)->isEnabled());
        QVERIFY(!window.action(kCmdEpv)->isEnabled());
        QVERIFY(window.traceText().contains(">>COMMAND: Start Command"));
        QTest::qWait(6000);  // the library's own late failure of the start changes nothing
        QCOMPARE(boxes.shown.size(), size_t(1));
        QVERIFY(window.engine().State().linkLost);
    }
};

QTEST_MAIN(DovelinTest)
#include "dovelin_single_test.moc"
