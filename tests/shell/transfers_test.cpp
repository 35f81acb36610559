// The gang window's file commands against a simulated writer: a program image downloaded and
// uploaded again, the checksum display by image size, the read of chosen sockets into files,
// output files that cannot be written, and the firmware updates with the template stage; the
// socket choice and the program-file chooser as dialogs.
#include <commands/read_back.h>
#include <result_texts.h>
#include <sys/resource.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <random>

#include "command_table.h"
#include "file_support.h"
#include "main_window.h"
#include "program_file_dialog.h"
#include "session_engine.h"
#include "shell_support.h"
#include "socket_choice_dialog.h"
#include "transfer_support.h"

using namespace qelshell;
using namespace qelshell::testing;

namespace {

std::vector<uint8_t> RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& byte : bytes) byte = uint8_t(random());
    return bytes;
}

// The image as the writer keeps it: from address 0 in whole 512-byte blocks, unwritten 0xFF.
std::vector<uint8_t> StoredImage(uint32_t start, const std::vector<uint8_t>& bytes) {
    const uint32_t high = start + uint32_t(bytes.size()) - 1;
    std::vector<uint8_t> image((high + 512) & ~511u, 0xFF);
    std::copy(bytes.begin(), bytes.end(), image.begin() + start);
    return image;
}

QString Hex(uint32_t value, int digits) {
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

std::string Message(const std::vector<std::string>& shown, const std::string& prefix) {
    for (const std::string& line : shown)
        if (line.rfind(prefix, 0) == 0) return line;
    return {};
}

int Count(const std::vector<std::string>& shown, const std::string& line) {
    return int(std::count(shown.begin(), shown.end(), line));
}

// RLIMIT_FSIZE for the test program while it lives: a write beyond it fails with EFBIG.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, saved_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

  private:
    rlimit saved_{};
};

}  // namespace

class TransfersTest : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir dir_;
    std::string Path(const char* name) { return (dir_.path() + "/" + name).toStdString(); }

    ScriptedDialogs dialogs_;

    // A window started against the simulated writer, ready for device commands; its file
    // dialogs answered from dialogs_ and its own choosers from `files`.
    std::unique_ptr<MainWindow> Started(ScriptedBoxes& boxes, ScriptedTransfers& files) {
        dialogs_ = ScriptedDialogs();
        auto window = std::make_unique<MainWindow>(kGangShell, Language::English,
                                                   WindowOptions{"t", true, true}, &boxes);
        window->UseFileDialogs(dialogs_);
        window->UseTransferHost(files);
        window->show();
        if (!QTest::qWaitFor([&] { return window->engine().State().deviceReady; }, 15000))
            return nullptr;
        return window;
    }

    // Downloads `bytes` from `start` through the program-file chooser and waits for the image
    // information that follows.
    bool Download(MainWindow& window, ScriptedTransfers& files, uint32_t start,
                  const std::vector<uint8_t>& bytes, const char* name) {
        WriteIntelHex(Path(name), start, bytes);
        files.programs.push_back(ProgramFileChoice{Path(name), false});
        window.action(kCmdHexDownload)->trigger();
        return QTest::qWaitFor(
            [&] {
                return window.engine().State().idle &&
                       window.traceText().contains("HEX Info UpLoad Command") &&
                       window.engine().Session()->ImageCrc != 0;
            },
            60000);
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QDir().mkpath(qEnvironmentVariable("QEL_WRITER_DIR", QDir::tempPath() + "/none"));
    }

    // An image that does not start at 0 and whose length is not a multiple of 16 comes back
    // byte for byte, as the writer keeps it (from 0, whole blocks, gaps 0xFF).
    void downloadThenUploadReturnsTheSameBytes() {
        SimulatedWriter writer({});
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        ScriptedTransfers files;
        auto window = Started(boxes, files);
        QVERIFY(window);
        const std::vector<uint8_t> bytes = RandomBytes(0x1234, 1);
        QVERIFY(Download(*window, files, 0x104, bytes, "program.hex"));
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
        QCOMPARE(files.programFilters.back().at(0).text, std::string("Hex files(*.hex;*.s)"));
        QVERIFY(window->action(kCmdHexUpload)->isEnabled());

        dialogs_.saves.push_back(Path("back.s"));
        window->action(kCmdHexUpload)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(window->traceText().contains("Upload file written"), 30000);
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
        const auto back = ReadSRecords(Path("back.s"));
        QVERIFY(back);
        QVERIFY(*back == StoredImage(0x104, bytes));
        QVERIFY(SrecCatAccepts(Path("back.s")));
    }

    // The writer takes images of up to 4 MiB: one whose last byte is at 0x3FFFFF goes, one a
    // block further is refused after the load, before anything is sent.
    void imagesUpTo4MiBAreDownloaded_data() {
        QTest::addColumn<int>("lastAddress");
        QTest::addColumn<bool>("sent");
        QTest::newRow("4 MiB") << 0x3FFFFF << true;
        QTest::newRow("one block more") << 0x4001FF << false;
    }
    void imagesUpTo4MiBAreDownloaded() {
        QFETCH(int, lastAddress);
        QFETCH(bool, sent);
        SimulatedWriter writer({});
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        ScriptedTransfers files;
        auto window = Started(boxes, files);
        QVERIFY(window);
        WriteIntelHex(Path("edge.hex"), uint32_t(lastAddress) - 15, RandomBytes(16, 3));
        files.programs.push_back(ProgramFileChoice{Path("edge.hex"), false});
        window->action(kCmdHexDownload)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(window->traceText().contains("Success read HEX file."), 20000);
        QVERIFY(Settled(*window, 60000));
        const std::string refused = "Warning|File beyond 4MByte can't handle it";
        QCOMPARE(Count(boxes.shown, refused), sent ? 0 : 1);
        QCOMPARE(window->traceText().contains("HEX Info UpLoad Command"), sent);
        if (sent) QCOMPARE(window->engine().Session()->ImageLength, 0x400000u);
    }

    // The writer's sum and the CRC sums of the first 1 MiB and 2 MiB (0xFF beyond the image),
    // computed here bit by bit; which of them are shown follows the image's size.
    void checksumDisplayFollowsTheImageSize_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("sum1M");
        QTest::addColumn<bool>("sum2M");
        QTest::newRow("1 MiB: both sums") << 0x100000 << true << true;
        QTest::newRow("one block over 1 MiB: the 1M sum is over") << 0x100200 << false << true;
        QTest::newRow("one block over 2 MiB: the writer's sum alone") << 0x200200 << false << false;
    }
    void checksumDisplayFollowsTheImageSize() {
        QFETCH(int, size);
        QFETCH(bool, sum1M);
        QFETCH(bool, sum2M);
        SimulatedWriter writer({});
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        ScriptedTransfers files;
        auto window = Started(boxes, files);
        QVERIFY(window);
        const std::vector<uint8_t> bytes = RandomBytes(size_t(size), unsigned(size));
        QVERIFY(Download(*window, files, 0, bytes, "sized.hex"));

        window->action(kCmdStoredChecksum)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!Message(boxes.shown, "Checksum|").empty(), 60000);
        QTRY_VERIFY(window->engine().State().idle);

        // The writer sums the stored image over its setting's operation range, 0xFF beyond it.
        const qel::commands::ReadRange range =
            qel::commands::ReadRangeOf(*window->engine().Session());
        uint16_t sum = 0;
        for (uint64_t a = range.start; a < range.length; ++a)
            sum = uint16_t(sum + (a < bytes.size() ? bytes[a] : 0xFF));
        const QString device = Hex(uint16_t(-sum), 4);
        std::vector<uint8_t> padded(0x200000, 0xFF);
        std::copy_n(bytes.begin(), std::min<size_t>(bytes.size(), padded.size()), padded.begin());
        QString expected;
        if (!sum2M) {
            expected = "\nDevice Checksum       : " + device + "    ";
        } else {
            expected = "\nDevice Checksum      : " + device +
                       "\nRA4 Algorithm\n  CRC sum(32bit:1M)  : " +
                       (sum1M ? Hex(BitwiseCrc32Mpeg2(padded, 0x100000), 8) : "--Over--") +
                       "\n  CRC sum(32bit:2M)  : " + Hex(BitwiseCrc32Mpeg2(padded, 0x200000), 8);
        }
        QCOMPARE(QString::fromStdString(Message(boxes.shown, "Checksum|")), "Checksum|" + expected);
        QVERIFY(window->traceText().contains("CheckSum> " + device));
        QCOMPARE(window->statusLine(), QString(30, ' '));
    }

    // Sockets 2 and 5 of a writer with units in sockets 1 to 6: the choice offers those six,
    // a tick on an empty socket is not taken, and exactly out2.s and out5.s are written.
    void readOfChosenSocketsWritesOneFileEach() {
        SimulatedWriter writer({"--sockets", "1-6"});
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        ScriptedTransfers files;
        auto window = Started(boxes, files);
        QVERIFY(window);
        QTRY_VERIFY(window->action(kCmdRead)->isEnabled());
        QTemporaryDir out;
        SocketFlags chosen{};
        chosen[1] = chosen[4] = chosen[6] = true;  // socket 7 has no unit
        files.sockets.push_back(chosen);
        dialogs_.saves.push_back((out.path() + "/out.s").toStdString());
        window->action(kCmdRead)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(window->traceText().contains("out5.s"), 60000);
        QTRY_VERIFY(window->engine().State().idle);
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());

        QCOMPARE(files.offered.size(), size_t(1));
        const SocketFlags offered{true, true, true, true, true, true, false, false};
        QVERIFY(files.offered[0] == offered);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), (QStringList{"out2.s", "out5.s"}));
        const qel::commands::ReadRange range =
            qel::commands::ReadRangeOf(*window->engine().Session());
        for (const char* name : {"/out2.s", "/out5.s"}) {
            const auto bytes = ReadSRecords((out.path() + name).toStdString());
            QVERIFY(bytes);
            QCOMPARE(bytes->size(), size_t((range.length + 15) / 16 * 16));
            QVERIFY(SrecCatAccepts((out.path() + name).toStdString()));
        }
        QVERIFY(window->traceText().indexOf("out2.s") < window->traceText().indexOf("out5.s"));
    }

    // An upload whose file cannot be written (the write stops part-way): the message names the
    // file and the file that was there keeps its bytes. A read into a missing folder is
    // refused before anything is read.
    void anOutputThatCannotBeWrittenIsNamedAndLeavesTheOldFile() {
        SimulatedWriter writer({});
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        ScriptedTransfers files;
        auto window = Started(boxes, files);
        QVERIFY(window);
        const std::string old = Path("kept.s");
        {
            QFile file(QString::fromStdString(old));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("the old image");
        }
        {
            FileSizeLimit limit(100);
            dialogs_.saves.push_back(old);
            window->action(kCmdHexUpload)->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown.empty(), 30000);
            QTRY_VERIFY(window->engine().State().idle);
        }
        QVERIFY2(QString::fromStdString(boxes.shown[0]).contains(QString::fromStdString(old)),
                 boxes.shown[0].c_str());
        QFile file(QString::fromStdString(old));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("the old image"));
        QCOMPARE(QDir(dir_.path()).entryList({"kept.s*", ".kept.s*"}, QDir::Files | QDir::Hidden),
                 QStringList{"kept.s"});

        boxes.shown.clear();
        SocketFlags chosen{};
        chosen[1] = true;
        files.sockets.push_back(chosen);
        const std::string missing = Path("missing/out.s");
        dialogs_.saves.push_back(missing);
        window->action(kCmdRead)->trigger();
        QCOMPARE(boxes.shown.size(), size_t(1));
        QVERIFY2(QString::fromStdString(boxes.shown[0]).contains(dir_.path() + "/missing/out2.s"),
                 boxes.shown[0].c_str());
        QVERIFY(window->engine().State().idle);
        QVERIFY(!window->traceText().contains("Read Command"));
    }

    // The units' firmware: a unit at 2.03 or older takes an image above 0xE000 bytes only after
    // the template from the package's folder; otherwise the operator's file goes alone.
    void unitFirmwareTemplateStage_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("templateFirst");
        QTest::newRow("2.03, above 0xE000") << "2.03" << 0xE200 << true;
        QTest::newRow("2.03, 0xE000") << "2.03" << 0xE000 << false;
        QTest::newRow("2.04, above 0xE000") << "2.04" << 0xE200 << false;
    }
    void unitFirmwareTemplateStage() {
        QFETCH(QString, version);
        QFETCH(int, size);
        QFETCH(bool, templateFirst);
        SimulatedWriter writer({"--socket-version", "2:" + version});
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        ScriptedTransfers files;
        auto window = Started(boxes, files);
        QVERIFY(window);
        QTemporaryDir data;
        std::vector<uint8_t> firmware(size_t(size), 0x5A);
        const std::string marker = "apply";
        std::copy(marker.begin(), marker.end(), firmware.begin() + 0x70);
        firmware[0x70 + marker.size()] = 0;
        WriteIntelHex(Path("kv_fw.hex"), 0, firmware);
        std::vector<uint8_t> templ(0x2000, 0x33);
        std::copy(marker.begin(), marker.end(), templ.begin() + 0x70);
        templ[0x70 + marker.size()] = 0;
        WriteIntelHex((data.path() + "/KVTemp120.hex").toStdString(), 0, templ);
        files.folders = {(data.path() + "/none").toStdString(), data.path().toStdString()};
        dialogs_.opens.push_back(Path("kv_fw.hex"));
        boxes.shown.clear();

        const std::string done = "Kestrin|The renewal of the firmware was completed.";
        const int updates = templateFirst ? 2 : 1;
        window->action(kCmdUnitFirmware)->trigger();
        // Each update ends with the message and a start that reads the versions again (the
        // second stage clears the trace of the first).
        QTRY_VERIFY_WITH_TIMEOUT(Count(boxes.shown, done) == updates &&
                                     window->engine().State().idle &&
                                     window->traceText().contains("HEX Info UpLoad Command"),
                                 30000);
        QTest::qWait(300);
        QCOMPARE(Count(boxes.shown, done), updates);
        // The template stage asks nothing.
        QCOMPARE(dialogs_.filters, std::vector<std::string>{"KV firmware(kv_fw*.hex)"});
        QVERIFY(dialogs_.opens.empty());
    }

    // A writer without a default setting or image: the commands that need them (chosen from a
    // menu that was not yet greyed) say so; nothing is asked, sent or saved.
    void commandsWithoutDefaultSettingSaySo_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("upload") << int(kCmdHexUpload);
        QTest::newRow("checksum display") << int(kCmdStoredChecksum);
        QTest::newRow("read") << int(kCmdRead);
    }
    void commandsWithoutDefaultSettingSaySo() {
        QFETCH(int, command);
        BareWriter writer(true);
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        ScriptedTransfers files;
        dialogs_ = ScriptedDialogs();
        MainWindow window(kGangShell, Language::English, WindowOptions{"t", true, true}, &boxes);
        window.UseFileDialogs(dialogs_);
        window.UseTransferHost(files);
        window.show();
        QVERIFY(Settled(window));
        QVERIFY(!window.action(command)->isEnabled());
        boxes.shown.clear();
        QTemporaryDir out;
        dialogs_.saves.push_back((out.path() + "/out.s").toStdString());
        window.action(command)->setEnabled(true);
        window.action(command)->trigger();
        QVERIFY(Settled(window));
        QCOMPARE(boxes.shown,
                 std::vector<std::string>{"Kestrin|The writer has no default setting file. Send "
                                          "a setting file first (Setup)."});
        QCOMPARE(dialogs_.saves.size(), size_t(1));  // not asked
        QVERIFY(files.offered.empty());
        QVERIFY(QDir(out.path()).entryList(QDir::Files).isEmpty());
    }

    // The gang writer's own firmware: the writer's word decides the message; a refusal is not
    // reported as a completed update.
    void gangFirmwareUpdate_data() {
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<bool>("taken");
        QTest::newRow("taken") << QStringList{} << true;
        QTest::newRow("refused with 15") << QStringList{"--writer-error", "0x02:15:2"} << false;
    }
    void gangFirmwareUpdate() {
        QFETCH(QStringList, faults);
        QFETCH(bool, taken);
        SimulatedWriter writer(faults);
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        ScriptedTransfers files;
        auto window = Started(boxes, files);
        QVERIFY(window);
        std::vector<uint8_t> firmware(0x4000, 0x5A);
        const std::string marker = "applygang";
        std::copy(marker.begin(), marker.end(), firmware.begin() + 0x70);
        firmware[0x70 + marker.size()] = 0;
        WriteIntelHex(Path("kvgang_fw.hex"), 0, firmware);
        dialogs_.opens.push_back(Path("kvgang_fw.hex"));
        boxes.shown.clear();
        window->action(kCmdGangFirmware)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown.empty() && Settled(*window), 30000);
        const std::string done = "Kestrin|The renewal of the firmware was completed.";
        QCOMPARE(Count(boxes.shown, done), taken ? 1 : 0);
        if (!taken) {
            const QString shown = QString::fromStdString(Joined(boxes.shown));
            const QString refusal =
                QString::fromUtf8(qel::messages::WriterErrorText(15, true, "Kestrin")).trimmed();
            QVERIFY2(shown.contains(refusal), qPrintable(shown));
        }
        QCOMPARE(dialogs_.filters, std::vector<std::string>{"KVGANG firmware(kvgang_fw*.hex)"});
    }

    // The template stage without the template file: the operator is told, nothing is sent.
    void aMissingTemplateStopsTheUpdate() {
        SimulatedWriter writer({"--socket-version", "2:2.03"});
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        ScriptedTransfers files;
        auto window = Started(boxes, files);
        QVERIFY(window);
        std::vector<uint8_t> firmware(0xF000, 0x5A);
        const std::string marker = "apply";
        std::copy(marker.begin(), marker.end(), firmware.begin() + 0x70);
        firmware[0x70 + marker.size()] = 0;
        WriteIntelHex(Path("kv_fw_big.hex"), 0, firmware);
        files.folders = {dir_.path().toStdString() + "/nothing-here"};
        dialogs_.opens.push_back(Path("kv_fw_big.hex"));
        boxes.shown.clear();
        window->action(kCmdUnitFirmware)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown.empty(), 20000);
        QCOMPARE(boxes.shown[0], std::string("Warning |Because there was no arbitrary file, FW "
                                             "update couldn't be done "));
        QVERIFY(!window->traceText().contains("Firmware Update Command"));
    }

    // The socket choice: a socket without a unit cannot be ticked; OK takes the ticked ones,
    // also none.
    void socketChoiceOffersFittedSocketsOnly_data() {
        QTest::addColumn<QString>("offered");  // '1' fitted, '0' empty, per socket
        QTest::addColumn<QString>("ticked");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("all fitted") << "11111111"
                                    << "01001000"
                                    << "01001000";
        QTest::newRow("empty sockets stay unticked") << "11110000"
                                                     << "10101010"
                                                     << "10100000";
        QTest::newRow("none ticked") << "11111111"
                                     << "00000000"
                                     << "00000000";
        QTest::newRow("no unit at all") << "00000000"
                                        << "11111111"
                                        << "00000000";
    }
    void socketChoiceOffersFittedSocketsOnly() {
        QFETCH(QString, offered);
        QFETCH(QString, ticked);
        QFETCH(QString, chosen);
        SocketFlags flags{};
        for (int i = 0; i < 8; ++i) flags[size_t(i)] = offered[i] == '1';
        SocketChoiceDialog dialog(flags);
        QCOMPARE(dialog.windowTitle(), QString("ﾘｰﾄﾞﾃﾞﾊﾞｲｽ"));
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(dialog.box(i)->text(), QString("ｿｹｯﾄ%1").arg(i + 1));
            QCOMPARE(dialog.box(i)->isEnabled(), offered[i] == '1');
            if (ticked[i] == '1') QTest::mouseClick(dialog.box(i), Qt::LeftButton);
        }
        QString result;
        for (bool flag : dialog.chosen()) result += flag ? '1' : '0';
        QCOMPARE(result, chosen);
    }

    // The program-file chooser carries the security box and the stored filters, with the
    // patterns as Qt reads them.
    void programFileChooserHasTheSecurityBox() {
        ProgramFileDialog dialog(
            {{"Hex files(*.hex;*.s)", {"*.hex", "*.s"}}, {"All files(*.*)", {"*"}}});
        QVERIFY(dialog.securityBox());
        QCOMPARE(dialog.securityBox()->text(), QString("ｾｷｭﾘﾃｨ"));
        QVERIFY(!dialog.security());
        dialog.securityBox()->setChecked(true);
        QVERIFY(dialog.security());
        QCOMPARE(dialog.nameFilters(), (QStringList{"Hex files(*.hex *.s)", "All files(*)"}));
    }
};

QTEST_MAIN(TransfersTest)
#include "transfers_test.moc"
