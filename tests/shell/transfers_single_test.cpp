// Dovelin's transfer commands against a simulated single writer: an image downloaded and
// uploaded again, the checksum display's short form, the read of its one socket into the chosen
// file (no socket choice), and its firmware update with the template stage.
#include <commands/read_back.h>

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <random>

#include "command_table.h"
#include "file_support.h"
#include "main_window.h"
#include "session_engine.h"
#include "shell_support.h"
#include "transfer_support.h"

using namespace qelshell;
using namespace qelshell::testing;

// Each test slot starts its own simulated writer and window; only the temporary folder and the
// scripted dialog answers live on across slots.
class TransfersSingleTest : public QObject {
    Q_OBJECT
  private:
    // Holds the generated hex and S-record files for every slot; Path joins a bare name onto it,
    // so rows that reuse a name such as kv_fw.hex overwrite the earlier file.
    QTemporaryDir dir_;
    // Queued file-dialog answers, consumed by the window; it is reassigned before each window is
    // built so that answers left over from an earlier slot are dropped.
    ScriptedDialogs dialogs_;
    std::string Path(const char* name) { return (dir_.path() + "/" + name).toStdString(); }

    // Returns nullptr when the engine never reports deviceReady within 15 s, so callers QVERIFY
    // the pointer; boxes and host are declared before the window in each test and therefore
    // outlive it.
    std::unique_ptr<MainWindow> Started(ScriptedBoxes& boxes, ScriptedTransfers& host) {
        dialogs_ = ScriptedDialogs();
        auto window = std::make_unique<MainWindow>(kSingleShell, Language::English,
                                                   WindowOptions{"t", true, true}, &boxes);
        window->UseFileDialogs(dialogs_);
        window->UseTransferHost(host);
        window->show();
        if (!QTest::qWaitFor([&] { return window->engine().State().deviceReady; }, 15000))
            return nullptr;
        return window;
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // Makes sure the folder named by QEL_WRITER_DIR (or the fallback under the temp path)
        // exists; mkpath also succeeds when it is already there.
        QDir().mkpath(qEnvironmentVariable("QEL_WRITER_DIR", QDir::tempPath() + "/none"));
    }

    void downloadUploadAndChecksum() {
        SimulatedWriter writer({"--writer-version", "2.04"}, false);
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        ScriptedTransfers host;
        auto window = Started(boxes, host);
        QVERIFY(window);
        // A fixed seed gives the same 0x2345 random bytes on every run, so a failure can be
        // repeated.
        std::mt19937 random(7);
        std::vector<uint8_t> bytes(0x2345);
        for (uint8_t& byte : bytes) byte = uint8_t(random());
        WriteIntelHex(Path("single.hex"), 0x40, bytes);
        host.programs.push_back(ProgramFileChoice{Path("single.hex"), false});
        window->action(kCmdHexDownload)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(window->traceText().contains("HEX Info UpLoad Command") &&
                                     window->engine().State().idle,
                                 30000);
        // A download that worked shows no message box, so any entry here is printed as the failure
        // text.
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());

        dialogs_.saves.push_back(Path("single-back.s"));
        window->action(kCmdHexUpload)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(window->traceText().contains("Upload file written"), 30000);
        const auto back = ReadSRecords(Path("single-back.s"));
        QVERIFY(back);
        // The expected image starts at address 0 and is rounded up to whole 512-byte blocks of
        // 0xFF. Here the last byte is at 0x40 + 0x2345 - 1 = 0x2384, and (0x2384 + 0x200) & ~0x1FF
        // = 0x2400 bytes.
        std::vector<uint8_t> expected((0x40 + bytes.size() - 1 + 512) & ~size_t(511), 0xFF);
        std::copy(bytes.begin(), bytes.end(), expected.begin() + 0x40);
        QVERIFY(*back == expected);
        QVERIFY(SrecCatAccepts(Path("single-back.s")));

        QTRY_VERIFY(window->engine().State().idle);
        window->action(kCmdStoredChecksum)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown.empty(), 30000);
        // The CRC is taken over a full 2 MiB, so the uploaded image is padded with 0xFF to
        // 0x200000 bytes before it is summed.
        std::vector<uint8_t> padded(0x200000, 0xFF);
        std::copy(expected.begin(), expected.end(), padded.begin());
        const QString shown = QString::fromStdString(boxes.shown[0]);
        // Only the prefix and the CRC suffix are compared; the device checksum digits between them
        // are not checked here.
        QVERIFY2(shown.startsWith("Checksum|\nDevice Checksum      : "), qPrintable(shown));
        const QString sum2M =
            QStringLiteral("%1").arg(BitwiseCrc32Mpeg2(padded, 0x200000), 8, 16, QLatin1Char('0'));
        QVERIFY2(shown.endsWith("  CRC sum(32bit:2M)  : " + sum2M.toUpper()), qPrintable(shown));
    }

    // A writer that holds no image: the upload and the checksum display end with a message,
    // and no file is saved.
    void withoutAnImageNothingIsSaved_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("upload") << int(kCmdHexUpload);
        QTest::newRow("checksum display") << int(kCmdStoredChecksum);
    }
    void withoutAnImageNothingIsSaved() {
        QFETCH(int, command);
        BareWriter writer(false);
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        ScriptedTransfers host;
        dialogs_ = ScriptedDialogs();
        MainWindow window(kSingleShell, Language::English, WindowOptions{"t", true, true}, &boxes);
        window.UseFileDialogs(dialogs_);
        window.UseTransferHost(host);
        window.show();
        QVERIFY(Settled(window));
        // Messages from start-up are dropped so that the single message counted below can only
        // come from the triggered command.
        boxes.shown.clear();
        QTemporaryDir out;
        dialogs_.saves.push_back((out.path() + "/out.s").toStdString());
        // The action is forced on so that the trigger reaches the command even if the window
        // greyed it for a writer without an image.
        window.action(command)->setEnabled(true);
        window.action(command)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown.empty(), 20000);
        QVERIFY(Settled(window));
        QCOMPARE(boxes.shown.size(), size_t(1));
        // The one message must not be a checksum display, and the save folder must stay empty.
        QVERIFY(!QString::fromStdString(boxes.shown[0]).startsWith("Checksum|"));
        QVERIFY(QDir(out.path()).entryList(QDir::Files).isEmpty());
    }

    // The single writer's one socket goes into the chosen file itself; nothing is asked about
    // sockets.
    void readWritesTheChosenFile() {
        SimulatedWriter writer({"--writer-version", "2.04"}, false);
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        ScriptedTransfers host;
        auto window = Started(boxes, host);
        QVERIFY(window);
        // Read is triggered only once the window has enabled it after reading the writer's state.
        QTRY_VERIFY(window->action(kCmdRead)->isEnabled());
        QTemporaryDir out;
        dialogs_.saves.push_back((out.path() + "/target.s").toStdString());
        window->action(kCmdRead)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(window->traceText().contains("Read file written"), 30000);
        QTRY_VERIFY(window->engine().State().idle);
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
        // An empty offered list shows that the socket choice dialog was never opened.
        QVERIFY(host.offered.empty());
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{"target.s"});
        const auto bytes = ReadSRecords((out.path() + "/target.s").toStdString());
        QVERIFY(bytes);
        const auto range = qel::commands::ReadRangeOf(*window->engine().Session());
        // The file holds the read range rounded up to 16-byte records; for example, a length of
        // 0x1001 gives (0x1001 + 15) / 16 * 16 = 0x1010 bytes.
        QCOMPARE(bytes->size(), size_t((range.length + 15) / 16 * 16));
    }

    // A single writer at 2.03 takes a firmware image above 0xE000 bytes only after the
    // template; at 2.04, or with 0xE000 bytes, the operator's file goes alone.
    void firmwareTemplateStage_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("updates");
        QTest::newRow("2.03, above 0xE000") << "2.03" << 0xE200 << 2;
        QTest::newRow("2.03, 0xE000") << "2.03" << 0xE000 << 1;
        QTest::newRow("2.04, above 0xE000") << "2.04" << 0xE200 << 1;
    }
    void firmwareTemplateStage() {
        QFETCH(QString, version);
        QFETCH(int, size);
        QFETCH(int, updates);
        SimulatedWriter writer({"--writer-version", version}, false);
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        ScriptedTransfers host;
        auto window = Started(boxes, host);
        QVERIFY(window);
        // Builds an image of `bytes` copies of `fill`, with "apply" and a terminating zero written
        // at offset 0x70.
        auto firmware = [](size_t bytes, uint8_t fill) {
            std::vector<uint8_t> image(bytes, fill);
            const std::string marker = "apply";
            std::copy(marker.begin(), marker.end(), image.begin() + 0x70);
            image[0x70 + marker.size()] = 0;
            return image;
        };
        WriteIntelHex(Path("kv_fw.hex"), 0, firmware(size_t(size), 0x5A));
        QTemporaryDir data;
        // The template is a separate 0x2000-byte image filled with 0x33, placed in the folder the
        // transfer host reports through folders.
        WriteIntelHex((data.path() + "/KVTemp120.hex").toStdString(), 0, firmware(0x2000, 0x33));
        host.folders = {data.path().toStdString()};
        dialogs_.opens.push_back(Path("kv_fw.hex"));
        // Clearing the messages here means only update completions are counted against `updates`.
        boxes.shown.clear();

        const std::string done = "Dovelin|The renewal of the firmware was completed.";
        window->action(kCmdFirmware)->trigger();
        // Waits until the expected number of completion messages has appeared and the window has
        // settled; the QCOMPARE after it then fails if a late, extra message arrived.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::count(boxes.shown.begin(), boxes.shown.end(), done) == updates && Settled(*window),
            30000);
        QCOMPARE(int(std::count(boxes.shown.begin(), boxes.shown.end(), done)), updates);
        // Only the operator's firmware file was asked for with a dialog; the template stage found
        // its file through the host's folders instead.
        QCOMPARE(dialogs_.filters, std::vector<std::string>{"KV firmware(kv_fw*.hex)"});
    }
};

QTEST_MAIN(TransfersSingleTest)
#include "transfers_single_test.moc"
