// The setup dialog against a simulated gang writer: it fetches the stored setting with its
// parameter file, shows it, gives it back unchanged on OK, and hands the session's notifications
// back to the main window on every way out.
#include "setup_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "setup_dialog_support.h"
#include "shell_support.h"

using namespace qelshell;
using namespace qelshell::testing;

namespace {

// Inputs like those the gang Setup command gives the dialog, with a stored setting named
// family1-demo. Tests override settingPresent where they need to.
SetupDialogInputs InputsFor(SessionBlock* session) {
    SetupDialogInputs inputs;
    inputs.variant = &kGangShell;
    inputs.session = session;
    inputs.settingPresent = true;
    inputs.settingFileName = "family1-demo";
    return inputs;
}

}  // namespace

class SetupDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void okGivesTheStoredSettingBackAndReturnsTheNotifications() {
        SimulatedWriter writer({});
        QVERIFY(writer.Ready());
        MainStandIn main;
        QVERIFY(main.Open());
        ScriptedBoxes boxes;
        ScriptedLists lists;
        SetupDialog dialog(InputsFor(main.session), boxes, lists);
        dialog.show();
        // Once shown, the dialog takes over the session's notifications, so the main window no
        // longer owns them until the dialog ends.
        QVERIFY(!main.Owns());
        auto* ok = dialog.findChild<QPushButton*>("okButton");
        QVERIFY(!ok->isEnabled());  // while the writer is asked
        // Loaded becomes true once the writer has answered the fetch of the default slot that Open
        // set to 1.
        QTRY_VERIFY_WITH_TIMEOUT(dialog.flow().Loaded(), 15000);
        QCOMPARE(dialog.findChild<QLineEdit*>("settingNameEdit")->text(), QString("family1-demo"));
        // These texts are what the seeded family1.set fills in.
        QCOMPARE(dialog.findChild<QComboBox*>("deviceCombo")->currentText(), QString("QF1-016A"));
        QCOMPARE(dialog.findChild<QComboBox*>("speedCombo")->currentText(), QString("153600 Baud"));
        QCOMPARE(dialog.findChild<QComboBox*>("bootEndCombo")->currentText(), QString("3"));
        QVERIFY(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
        // end() tells how the dialog closed, apart from QDialog's own result code.
        QCOMPARE(dialog.end(), SetupDialogEnd::kOk);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
        const std::vector<uint8_t> expected = Sample("family1.set");
        QCOMPARE(expected.size(), size_t(QelFILE_IMAGE_SIZE));
        // OK with nothing edited leaves the session image equal to the seeded sample file.
        QVERIFY(std::equal(expected.begin(), expected.end(), main.session->SettingImage));
        QVERIFY(main.Owns());
        // Posts a reset and waits up to 400 times 25 ms, that is 10 seconds, for the main window's
        // receiver to count a notification. This proves the routing works, not just the fields.
        QVERIFY(main.HearsTheNextRecord());
    }

    void cancelAndAChangedDeviceReturnTheNotifications() {
        SimulatedWriter writer({});
        QVERIFY(writer.Ready());
        MainStandIn main;
        QVERIFY(main.Open());
        ScriptedBoxes boxes;
        ScriptedLists lists;
        SetupDialog dialog(InputsFor(main.session), boxes, lists);
        dialog.show();
        QTRY_VERIFY_WITH_TIMEOUT(dialog.flow().Loaded(), 15000);
        auto* device = dialog.findChild<QComboBox*>("deviceCombo");
        // The index and the signal together imitate a user's pick, and the flow's record takes the
        // new device index at once.
        device->setCurrentIndex(1);
        emit device->activated(1);
        QCOMPARE(dialog.flow().State().Record().deviceIndex, uint8_t(1));
        // After the change, the boot-end list holds 32 entries for the device at index 1.
        QCOMPARE(dialog.findChild<QComboBox*>("bootEndCombo")->count(), 32);
        QTest::mouseClick(dialog.findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
        QCOMPARE(dialog.end(), SetupDialogEnd::kCancel);
        QVERIFY(main.Owns());
        QVERIFY(main.HearsTheNextRecord());
    }

    void unreadableStorageClosesTheDialogAndReturnsTheNotifications() {
        // The writer answers the setting fetch (0x09) with a NAND read error.
        SimulatedWriter writer({"--writer-error", "0x09:24"});
        QVERIFY(writer.Ready());
        MainStandIn main;
        QVERIFY(main.Open());
        ScriptedBoxes boxes;
        ScriptedLists lists;
        SetupDialog dialog(InputsFor(main.session), boxes, lists);
        dialog.show();
        // Waits for the error box instead of Loaded, which never becomes true when the fetch
        // fails.
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown.empty(), 15000);
        QVERIFY2(boxes.shown[0].find("A reading error happened in NANDFlash") != std::string::npos,
                 boxes.shown[0].c_str());
        // A broken storage read ends the dialog with its own end code, and Qt sees it as rejected.
        QCOMPARE(dialog.end(), SetupDialogEnd::kStorageBroken);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.flow().Loaded());
        QVERIFY(main.Owns());
        QVERIFY(main.HearsTheNextRecord());
    }

    void selectAsksTheListAndFetchesThePickedSlot() {
        SimulatedWriter writer({});
        QVERIFY(writer.Ready());
        MainStandIn main;
        QVERIFY(main.Open());
        // With no default slot and settingPresent false, there is nothing to fetch. OK and the
        // device list stay disabled until Select supplies a slot.
        main.session->DefaultSetPresent = 0;
        ScriptedBoxes boxes;
        ScriptedLists lists;
        StoredSetResult picked;
        picked.number = 1;
        picked.settingName = "family1-demo";
        picked.prmName = "QF1 SAMPLE UART/CSI";
        lists.answer = picked;
        SetupDialogInputs inputs = InputsFor(main.session);
        inputs.settingPresent = false;
        SetupDialog dialog(inputs, boxes, lists);
        dialog.show();
        auto* ok = dialog.findChild<QPushButton*>("okButton");
        QVERIFY(!ok->isEnabled());
        QVERIFY(!dialog.findChild<QComboBox*>("deviceCombo")->isEnabled());
        QTest::mouseClick(dialog.findChild<QPushButton*>("selectButton"), Qt::LeftButton);
        // The click asks ScriptedLists at once, so exactly one request in Choose mode is recorded
        // before any fetch.
        QCOMPARE(lists.asked.size(), size_t(1));
        QCOMPARE(lists.asked[0].mode, StoredSetMode::Choose);
        QTRY_VERIFY_WITH_TIMEOUT(dialog.flow().Loaded(), 15000);
        // The picked slot number has become the session's default slot, and the dialog loads that
        // slot.
        QCOMPARE(main.session->DefaultSetNumber, 1u);
        QCOMPARE(dialog.findChild<QComboBox*>("deviceCombo")->currentText(), QString("QF1-016A"));
        QVERIFY(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(dialog.end(), SetupDialogEnd::kOk);
        QVERIFY(main.Owns());
    }
};

QTEST_MAIN(SetupDialogTest)
#include "setup_dialog_test.moc"
