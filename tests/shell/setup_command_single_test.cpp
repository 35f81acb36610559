// The Setup command of Dovelin against a simulated single writer: the dialog shows the single
// writer's own controls from the stored setting, and OK sends the setting and starts the session
// again with the writer's OK/NG counts cleared.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "command_table.h"
#include "main_window.h"
#include "session_engine.h"
#include "setup_dialog_support.h"
#include "shell_support.h"

using namespace qelshell;
using namespace qelshell::testing;

// Each slot starts a single-variant SimulatedWriter, brings a real MainWindow to idle, and passes
// ScriptedBoxes so that any message box is recorded instead of waiting for a user.
class SetupCommandSingleTest : public QObject {
    Q_OBJECT
  private slots:
    void okKeepsTheSettingAndClearsTheCounts() {
        // The false selects the single variant, so SampleSeed stores family1-single.set as slot 1
        // and default, and the writer-version option goes to the daemon.
        SimulatedWriter writer({"--writer-version", "2.05"}, false);
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        MainWindow window(kSingleShell, Language::English, WindowOptions{"t", true, true}, &boxes);
        // Captured by reference because the script runs inside the runner. The assertion on it
        // waits until the setting has been sent, and by then the script has run.
        bool singleControlsShown = false;
        ScriptedSetupRunner runner(boxes, [&](SetupDialog& dialog) {
            singleControlsShown = dialog.findChild<QWidget*>("singleControls")->isVisible() &&
                                  dialog.findChild<QRadioButton*>("supply5VRadio")->isChecked() &&
                                  dialog.findChild<QRadioButton*>("buttonEpvRadio")->isChecked() &&
                                  dialog.findChild<QCheckBox*>("logCheck")->isChecked() &&
                                  dialog.findChild<QLineEdit*>("extensionEdit")->text() == "1000" &&
                                  dialog.findChild<QLineEdit*>("extensionWaitEdit")->text() == "10";
            // OK ends the dialog with kOk, and that makes the command send the setting and start
            // the session again.
            QTest::mouseClick(dialog.findChild<QPushButton*>("okButton"), Qt::LeftButton);
        });
        window.UseSetupDialogRunner(runner);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().deviceReady, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().idle, 5000);

        // One EPV counts one OK in the writer.
        window.action(kCmdEpv)->trigger();
        // Waiting for busy first matters. idle is already true before the trigger, so a wait for
        // idle alone could pass before the EPV has run.
        QTRY_VERIFY_WITH_TIMEOUT(!window.engine().State().idle, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().idle, 60000);

        window.action(kCmdSetup)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(runner.runs, 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(window.traceText().contains("SET Send Command"), 15000);
        // Stays false if the dialog closed before it loaded, because the runner then skips the
        // script.
        QVERIFY(singleControlsShown);
        QTRY_VERIFY_WITH_TIMEOUT(window.traceText().contains("Start Command"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(
            window.engine().State().idle && window.engine().State().deviceReady, 15000);
        // Any recorded box means an error path ran, and the box texts are joined into the failure
        // message.
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
        SessionBlock* session = window.engine().Session();
        // Both counters read zero although the EPV counted one OK before Setup, which shows the
        // restart cleared them.
        QCOMPARE(session->LogCounters[0], 0u);
        QCOMPARE(session->LogCounters[1], 0u);
        QCOMPARE(session->LogClearRequest, 0u);
        const std::vector<uint8_t> expected = Sample("family1-single.set");
        // The size check keeps a missing or empty sample from passing, since std::equal over an
        // empty range is trivially true.
        QCOMPARE(expected.size(), size_t(QelFILE_IMAGE_SIZE));
        // The session's image must equal the seeded sample byte for byte, so OK with no edits kept
        // the setting as stored.
        QVERIFY(std::equal(expected.begin(), expected.end(), session->SettingImage));
    }
};

QTEST_MAIN(SetupCommandSingleTest)
#include "setup_command_single_test.moc"
