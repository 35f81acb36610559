// The single window through a production engineer's whole sequence against one simulated
// writer: start, a new speed from the setup dialog, a new image downloaded, EPV, checksum,
// upload, serial-number EPV from its own dialog, the writer lost in the middle of an EPV and
// found again with Reconnect, quit. After each step the commands are offered again and the
// panel shows the last command's values; a writer lost while the serial-number dialog runs is
// offered for Reconnect once the dialog is closed. With QEL_WALK_DIR set, each step is photographed
// there.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "command_table.h"
#include "file_support.h"
#include "main_window.h"
#include "progress_strip.h"
#include "serial_epv_dialog.h"
#include "session_engine.h"
#include "setup_dialog_support.h"
#include "shell_support.h"
#include "system_language.h"
#include "transfer_support.h"
#include "walkthrough_support.h"

using namespace qelshell;
using namespace qelshell::testing;

class WalkthroughSingleTest : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir dir_;
    int shot_ = 0;

    QString Path(const char* name) const { return dir_.path() + "/" + name; }

    void Photograph(QWidget& widget, const char* step) {
        PhotographStep(widget, QStringLiteral("single-"), ++shot_, step);
    }

    // Runs `steps` on the serial-number EPV dialog once it is open, then closes it whatever
    // the steps found, so that a failed check cannot leave the modal dialog waiting.
    static void InSerialDialog(std::function<void(SerialEpvDialog&)> steps, bool& answered) {
        QTimer::singleShot(0, [steps, &answered] {
            if (auto* dialog = qobject_cast<SerialEpvDialog*>(QApplication::activeModalWidget())) {
                steps(*dialog);
                // Closed whether or not the run ended; the steps' own checks report a hang.
                (void)QTest::qWaitFor([&] { return !dialog->running(); }, 30000);
                dialog->reject();
            }
            answered = true;
        });
    }

  private slots:
    // The writer goes away between two runs of the serial-number EPV dialog: the next run
    // ends with one message and an empty progress bar; once the dialog is closed the window
    // greys the writer commands and offers Reconnect, which finds the writer again.
    void aWriterLostInTheSerialDialogIsReconnectedFromTheWindow() {
        SimulatedWriter writer({"--writer-version", "2.05"}, false);
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        boxes.answer = true;
        MainWindow window(kSingleShell, SystemLanguage(), WindowOptions{"t", true, true}, &boxes);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().deviceReady, 15000);
        QVERIFY(Ended(window));
        const uint32_t address = LastSerialAddress(window);
        auto* progress = window.findChild<ProgressStrip*>(QStringLiteral("progressStrip"));
        bool answered = false;
        InSerialDialog(
            [&](SerialEpvDialog& shown) {
                SerialEpvDialog* dialog = &shown;
                FillSerialFields(*dialog, address);
                auto* epv = dialog->findChild<QPushButton*>("okButton");
                QTest::mouseClick(epv, Qt::LeftButton);
                QVERIFY(QTest::qWaitFor([&] { return !dialog->running(); }, 30000));
                QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
                QCOMPARE(progress->position(), 100);
                writer.Stop();
                QTest::mouseClick(epv, Qt::LeftButton);
                QVERIFY(QTest::qWaitFor([&] { return !boxes.shown.empty() && !dialog->running(); },
                                        30000));
                QCOMPARE(boxes.shown.size(), size_t(1));
                QCOMPARE(progress->position(), 0);
                QCOMPARE(dialog->findChild<QLineEdit*>("dataEdit")->text(), QStringLiteral("1001"));
            },
            answered);
        window.action(kCmdSerialEpv)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(answered, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(window.action(kCmdReconnect)->isEnabled(), 5000);
        QVERIFY(!window.action(kCmdEpv)->isEnabled());
        QVERIFY(!window.action(kCmdSerialEpv)->isEnabled());
        QCOMPARE(boxes.shown.size(), size_t(1));  // told once, in the dialog
        Photograph(window, "lost-in-serial-dialog");

        writer.Restart();
        QVERIFY(writer.Ready());
        window.action(kCmdReconnect)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().deviceReady, 15000);
        QVERIFY(Ended(window));
        QVERIFY(Run(window, kCmdEpv));
        QCOMPARE(boxes.shown.size(), size_t(1));
    }

    void wholeSequence() {
        SimulatedWriter writer({"--writer-version", "2.05"}, false);
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        boxes.answer = true;
        ScriptedDialogs dialogs;
        ScriptedTransfers files;
        MainWindow window(kSingleShell, SystemLanguage(), WindowOptions{"t", true, true}, &boxes);
        QString chosenSpeed;
        ScriptedSetupRunner setup(boxes, [&](SetupDialog& dialog) {
            auto* speed = dialog.findChild<QComboBox*>("speedCombo");
            const int index = speed->currentIndex() == 0 ? 1 : 0;
            speed->setCurrentIndex(index);
            emit speed->activated(index);
            chosenSpeed = speed->currentText().section(' ', 0, 0);
            Photograph(dialog, "setup");
            QTest::mouseClick(dialog.findChild<QPushButton*>("okButton"), Qt::LeftButton);
        });
        window.UseSetupDialogRunner(setup);
        window.UseFileDialogs(dialogs);
        window.UseTransferHost(files);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().deviceReady, 15000);
        QVERIFY(Ended(window));
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
        Photograph(window, "start");

        window.action(kCmdSetup)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(setup.runs, 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(window.traceText().contains("SET Send Command"), 15000);
        QVERIFY(Ended(window));
        QVERIFY(!chosenSpeed.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(Field(window, "speedValue").remove(',').section(' ', 0, 0),
                                  chosenSpeed, 5000);
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
        Photograph(window, "setup-done");

        std::vector<uint8_t> bytes(0x700);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 5);
        WriteIntelHex(Path("line-s.hex").toStdString(), 0, bytes);
        files.programs.push_back(ProgramFileChoice{Path("line-s.hex").toStdString(), false});
        QVERIFY(Run(window, kCmdHexDownload));
        QTRY_COMPARE_WITH_TIMEOUT(Field(window, "hexNameValue"), QStringLiteral("line-s.hex"),
                                  5000);
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
        Photograph(window, "download");

        QVERIFY(Run(window, kCmdEpv));
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
        Photograph(window, "epv");
        QVERIFY(Run(window, kCmdChecksum));
        QVERIFY2(window.traceText().contains("CheckSum> "), qPrintable(window.traceText()));
        Photograph(window, "checksum");

        dialogs.saves.push_back(Path("back.hex").toStdString());
        QVERIFY(Run(window, kCmdHexUpload));
        QVERIFY(QFileInfo::exists(Path("back.hex")));
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
        Photograph(window, "upload");

        // The serial-number EPV dialog: two runs, then closed; the window takes its
        // notifications back and the plain EPV works.
        const uint32_t address = LastSerialAddress(window);
        bool answered = false;
        InSerialDialog(
            [&](SerialEpvDialog& shown) {
                SerialEpvDialog* dialog = &shown;
                FillSerialFields(*dialog, address);
                for (int run = 0; run < 2; ++run) {
                    QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
                    QVERIFY(QTest::qWaitFor([&] { return !dialog->running(); }, 30000));
                }
                QCOMPARE(dialog->findChild<QLineEdit*>("dataEdit")->text(), QStringLiteral("1002"));
                Photograph(*dialog, "serial");
            },
            answered);
        window.action(kCmdSerialEpv)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(answered, 60000);
        QVERIFY(Ended(window));
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
        QVERIFY(Run(window, kCmdEpv));
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
        Photograph(window, "after-serial");

        LoseWriterDuringEpv(window, writer, boxes);
        if (QTest::currentTestFailed()) return;
        Photograph(window, "lost");
        ReconnectWhenBack(window, writer, boxes, QStringLiteral("line-s.hex"));
        if (QTest::currentTestFailed()) return;
        const size_t shown = boxes.shown.size();
        Photograph(window, "reconnected");
        QVERIFY(Run(window, kCmdEpv));
        QCOMPARE(boxes.shown.size(), shown);

        boxes.answer = false;
        QVERIFY(!window.close());
        boxes.answer = true;
        QVERIFY(window.close());
    }
};

QTEST_MAIN(WalkthroughSingleTest)
#include "walkthrough_single_test.moc"
