// The trace check box against a writer-sim daemon: off, nothing is kept; ticked, each command's
// lines follow an empty line with their elapsed time; unticked, the box and the kept text are
// emptied and stay empty while commands run.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>

#include "command_table.h"
#include "main_window.h"
#include "session_engine.h"
#include "shell_support.h"
#include "shell_variant.h"

using namespace qelshell;
using namespace qelshell::testing;

class TraceTest : public QObject {
    Q_OBJECT
  private slots:
    void checkBoxSwitchesTheTrace() {
        SimulatedWriter writer({});
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        MainWindow window(kGangShell, Language::English, WindowOptions{"t", false, true}, &boxes);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().deviceReady, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().idle, 5000);
        auto* check = window.findChild<QCheckBox*>(QStringLiteral("traceCheck"));
        auto* box = window.findChild<QPlainTextEdit*>(QStringLiteral("traceBox"));
        QVERIFY(check && box);
        QVERIFY(!check->isChecked());
        QCOMPARE(window.traceText(), QString());

        const auto runBlank = [&] {
            QTRY_VERIFY_WITH_TIMEOUT(window.action(kCmdBlank)->isEnabled(), 5000);
            window.action(kCmdBlank)->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().idle, 30000);
        };
        check->click();
        QVERIFY(window.engine().TraceOn());
        runBlank();
        QString text = window.traceText();
        QVERIFY2(text.startsWith("\n>>COMMAND: Blank Check\n"), qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(" \\d+ msec\n")), qPrintable(text));
        // The next command clears the display: its lines start a new text.
        runBlank();
        QCOMPARE(window.traceText().count(">>COMMAND: Blank Check"), 1);
        QVERIFY(window.traceText().startsWith("\n>>COMMAND: Blank Check\n"));
        QTRY_COMPARE_WITH_TIMEOUT(box->toPlainText().isEmpty(), false, 2000);

        check->click();
        QVERIFY(!window.engine().TraceOn());
        QCOMPARE(window.traceText(), QString());
        QCOMPARE(box->toPlainText(), QString());
        runBlank();
        QTest::qWait(100);
        QCOMPARE(window.traceText(), QString());
        QCOMPARE(box->toPlainText(), QString());
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
    }
};

QTEST_MAIN(TraceTest)
#include "trace_test.moc"
