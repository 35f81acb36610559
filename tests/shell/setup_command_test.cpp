// The Setup command of Kestrin against a simulated gang writer: the lists, the dialog on the
// stored setting, then on OK the setting sent and the session started again, on Cancel the
// session's parameters and setting as they were.
#include <QComboBox>
#include <QPushButton>
#include <QtTest>

#include "command_table.h"
#include "main_window.h"
#include "session_engine.h"
#include "setup_dialog_support.h"
#include "shell_support.h"

using namespace qelshell;
using namespace qelshell::testing;

namespace {

// Joins four bytes with the least significant first. For example, 00 C2 01 00 gives 0x0001C200,
// which is 115200.
uint32_t Le32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

// setCurrentIndex alone does not emit activated, which the combo emits only on user interaction.
// Emitting it by hand runs the dialog's handler as a real pick would.
void ChooseSpeed(SetupDialog& dialog, int index) {
    auto* speed = dialog.findChild<QComboBox*>("speedCombo");
    speed->setCurrentIndex(index);
    emit speed->activated(index);
}

}  // namespace

class SetupCommandTest : public QObject {
    Q_OBJECT
  private slots:
    void okSendsTheNewSettingAndStartsAgain() {
        // With no fault options, this is a gang writer whose slot 1 and default hold family1.set.
        SimulatedWriter writer({});
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        MainWindow window(kGangShell, Language::English, WindowOptions{"t", true, true}, &boxes);
        ScriptedSetupRunner runner(boxes, [](SetupDialog& dialog) {
            ChooseSpeed(dialog, 1);  // 115200 Baud
            QTest::mouseClick(dialog.findChild<QPushButton*>("okButton"), Qt::LeftButton);
        });
        window.UseSetupDialogRunner(runner);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().deviceReady, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().idle, 5000);
        // Snapshot of the trace, so that the later wait needs new text and is not satisfied by the
        // "Start Command" already logged by the first start.
        const QString before = window.traceText();

        window.action(kCmdSetup)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(runner.runs, 1, 15000);
        // The runner copied the inputs it was opened with. These names come from the session's
        // default slot, not from the dialog.
        QCOMPARE(runner.opened.settingFileName, std::string("family1-demo"));
        QCOMPARE(runner.opened.parameterFileName, std::string("QF1 SAMPLE UART/CSI"));
        QVERIFY(runner.opened.settingPresent);
        QTRY_VERIFY_WITH_TIMEOUT(window.traceText().size() > before.size() &&
                                     window.traceText().contains("Start Command"),
                                 15000);
        QTRY_VERIFY_WITH_TIMEOUT(
            window.engine().State().idle && window.engine().State().deviceReady, 15000);
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
        const QString trace = window.traceText();
        // indexOf finds the first send and lastIndexOf finds the final start, so this checks that
        // the send came before the restart.
        QVERIFY(trace.indexOf("SET Send Command") < trace.lastIndexOf("Start Command"));
        // The start fetched the setting back from the writer: the new one is stored.
        SessionBlock* session = window.engine().Session();
        // The speed picked in the dialog is expected back as a little-endian value at byte 120 of
        // the image the restart fetched from the writer.
        QCOMPARE(Le32(session->SettingImage + 120), 115200u);
        // After the dialog has ended, the session still notifies with the main window's message.
        QCOMPARE(session->NotifyMessage, uint32_t(QelWM_SESSION_NOTIFY));
    }

    void cancelLeavesTheSessionAsItWas() {
        SimulatedWriter writer({});
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        MainWindow window(kGangShell, Language::English, WindowOptions{"t", true, true}, &boxes);
        // The script changes the device and the speed and then cancels, so any change the dialog
        // leaked into the session would show in the later comparisons.
        ScriptedSetupRunner cancelling(boxes, [](SetupDialog& dialog) {
            auto* device = dialog.findChild<QComboBox*>("deviceCombo");
            // Only the signal is emitted and the current index is left as it was, so the dialog
            // reacts to device 2 through its handler.
            emit device->activated(2);
            ChooseSpeed(dialog, 3);
            QTest::mouseClick(dialog.findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
        });
        window.UseSetupDialogRunner(cancelling);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().deviceReady, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().idle, 5000);
        SessionBlock* session = window.engine().Session();
        // Copies the first 16384 bytes of the setting and of the parameters as they stand before
        // the dialog opens.
        std::vector<uint8_t> setting(session->SettingImage, session->SettingImage + 16384);
        std::vector<uint8_t> parameters(session->Parameters.Image,
                                        session->Parameters.Image + 16384);
        const uint32_t defaultNumber = session->DefaultSetNumber;
        // What the dialog's own fetch overwrites, changed here so that the put-back shows.
        session->SettingImage[5000] ^= 0xFF;
        // XOR with 0xFF flips every bit, so the byte surely differs from what a new fetch would
        // write. The copies are flipped the same way so that they still match the session.
        session->Parameters.Image[16000] ^= 0xFF;
        setting[5000] ^= 0xFF;
        parameters[16000] ^= 0xFF;
        window.action(kCmdSetup)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(cancelling.runs, 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().idle, 15000);
        // The cancel path writes this line to the trace.
        QVERIFY(window.traceText().contains("Device Setup Cancel."));
        // Cancel must put back the bytes from before the dialog, flipped bytes included. If the
        // dialog's fetched data were left in place, these bytes would differ.
        QVERIFY(std::equal(setting.begin(), setting.end(), session->SettingImage));
        QVERIFY(std::equal(parameters.begin(), parameters.end(), session->Parameters.Image));
        // The default slot number must also survive the cancel unchanged.
        QCOMPARE(session->DefaultSetNumber, defaultNumber);
        QCOMPARE(session->NotifyMessage, uint32_t(QelWM_SESSION_NOTIFY));
        QVERIFY(window.engine().State().deviceReady);
    }
};

QTEST_MAIN(SetupCommandTest)
#include "setup_command_test.moc"
