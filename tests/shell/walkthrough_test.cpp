// The gang window through a production engineer's whole sequence against one simulated writer:
// start, a new image downloaded, EPV, checksum, upload, read of chosen sockets, the writer lost
// in the middle of an EPV and found again with Reconnect. After each step the commands are
// offered again and the panel and cells show the last command's values. With QEL_WALK_DIR set,
// each step is photographed there.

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

#include "command_table.h"
#include "file_support.h"
#include "main_window.h"
#include "session_engine.h"
#include "setup_dialog_support.h"
#include "shell_support.h"
#include "socket_cell.h"
#include "system_language.h"
#include "transfer_support.h"
#include "walkthrough_support.h"

using namespace qelshell;
using namespace qelshell::testing;

class WalkthroughTest : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir dir_;
    int shot_ = 0;

    QString Path(const char* name) const { return dir_.path() + "/" + name; }

    void Photograph(QWidget& widget, const char* step) {
        PhotographStep(widget, QString(), ++shot_, step);
    }

  private slots:
    void wholeSequence() {
        SimulatedWriter writer({"--sockets", "1-8"});
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        boxes.answer = true;
        ScriptedDialogs dialogs;
        ScriptedTransfers files;
        MainWindow window(kGangShell, SystemLanguage(), WindowOptions{"t", true, true}, &boxes);
        ScriptedSetupRunner setup(boxes, [&](SetupDialog& dialog) {
            auto* speed = dialog.findChild<QComboBox*>("speedCombo");
            speed->setCurrentIndex(1);  // 115200 Baud
            emit speed->activated(1);
            Photograph(dialog, "setup");
            QTest::mouseClick(dialog.findChild<QPushButton*>("okButton"), Qt::LeftButton);
        });
        window.UseSetupDialogRunner(setup);
        window.UseFileDialogs(dialogs);
        window.UseTransferHost(files);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().deviceReady, 15000);
        QVERIFY(Ended(window));
        QCOMPARE(Field(window, "hexNameValue"), QStringLiteral("demo-image.hex"));
        Photograph(window, "start");

        // A new speed: the setting goes to the writer, the start runs again and the panel
        // shows the speed the writer now holds.
        window.action(kCmdSetup)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(setup.runs, 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(window.traceText().contains("SET Send Command"), 15000);
        QVERIFY(Ended(window));
        QTRY_VERIFY_WITH_TIMEOUT(Field(window, "speedValue").startsWith("115,200"), 5000);
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
        Photograph(window, "setup-done");

        // A new image: the HEX File group names it and shows its CRC.
        std::vector<uint8_t> bytes(0x900);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7);
        WriteIntelHex(Path("line-b.hex").toStdString(), 0, bytes);
        files.programs.push_back(ProgramFileChoice{Path("line-b.hex").toStdString(), false});
        QVERIFY(Run(window, kCmdHexDownload));
        QTRY_COMPARE_WITH_TIMEOUT(Field(window, "hexNameValue"), QStringLiteral("line-b.hex"),
                                  5000);
        QCOMPARE(Field(window, "hexCrcValue"),
                 QStringLiteral("%1")
                     .arg(window.engine().Session()->ImageCrc, 8, 16, QLatin1Char('0'))
                     .toUpper());
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
        Photograph(window, "download");

        QVERIFY(Run(window, kCmdEpv));
        for (int i = 0; i < 8; ++i) QCOMPARE(window.socket(i)->cell(2).trimmed(), "OK");
        Photograph(window, "epv");

        // The checksum replaces the EPV's results in every socket's cells.
        QVERIFY(Run(window, kCmdChecksum));
        for (int i = 0; i < 8; ++i) {
            QVERIFY2(!window.socket(i)->cell(0).isEmpty() || !window.socket(i)->cell(1).isEmpty(),
                     qPrintable(window.traceText()));
        }
        Photograph(window, "checksum");

        dialogs.saves.push_back(Path("back.hex").toStdString());
        QVERIFY(Run(window, kCmdHexUpload));
        QVERIFY(QFileInfo::exists(Path("back.hex")));
        Photograph(window, "upload");

        SocketFlags chosen{};
        chosen[0] = chosen[7] = true;
        files.sockets.push_back(chosen);
        dialogs.saves.push_back(Path("read.s").toStdString());
        QVERIFY(Run(window, kCmdRead));
        QCOMPARE(QDir(dir_.path()).entryList({"read*.s"}, QDir::Files),
                 (QStringList{"read1.s", "read8.s"}));
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
        Photograph(window, "read");

        // Serial numbers from 0x1000 up: each socket's cell shows its own, the group the next.
        const uint32_t address = LastSerialAddress(window);
        QTimer::singleShot(0, [address] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            FillSerialFields(*dialog, address);
            QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
        });
        window.action(kCmdSerialEpv)->trigger();
        QVERIFY(Run(window, kCmdEpv));
        for (int i = 0; i < 8; ++i)
            QCOMPARE(window.socket(i)->cell(1), QStringLiteral("0000100%1").arg(i));
        QCOMPARE(window.findChild<QLineEdit*>("serialData")->text(), QStringLiteral("00001008"));
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
        Photograph(window, "serial-epv");

        // The writer goes away in the middle of an EPV; once it is back, Reconnect makes the
        // window ready again.
        LoseWriterDuringEpv(window, writer, boxes);
        if (QTest::currentTestFailed()) return;
        Photograph(window, "lost");
        ReconnectWhenBack(window, writer, boxes, QStringLiteral("line-b.hex"));
        if (QTest::currentTestFailed()) return;
        QVERIFY(!window.action(kCmdReconnect)->isEnabled());
        Photograph(window, "reconnected");
        QVERIFY(Run(window, kCmdEpv));
        for (int i = 0; i < 8; ++i) QCOMPARE(window.socket(i)->cell(2).trimmed(), "OK");

        // Quit asks first, from the menu as from the frame; only OK closes the window.
        boxes.answer = false;
        window.action(kCmdQuit)->trigger();
        QTest::qWait(50);
        QVERIFY(window.isVisible());
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QVERIFY(window.action(kCmdEpv)->isEnabled());
        boxes.answer = true;
        window.action(kCmdQuit)->trigger();
        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(boxes.asked.size(), size_t(3));
    }
};

QTEST_MAIN(WalkthroughTest)
#include "walkthrough_test.moc"
