// The gang window's parameter and setting file commands against a simulated writer: the
// parameter file's refusals (name, CRC, version), its re-registration leading to the set-up
// chain, the setting file's forced extension, the fetch into a file and the delete.
#include <commands/checksums.h>
#include <commands/session_facts.h>

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "command_table.h"
#include "file_support.h"
#include "main_window.h"
#include "shell_support.h"

using namespace qelshell;
using namespace qelshell::testing;

namespace {

// Reads a sample from the source tree's samples folder. The open result is not checked: a missing
// sample gives an empty array, since readAll on an unopened QFile returns nothing.
QByteArray Sample(const char* name) {
    QFile file(QStringLiteral(QEL_SOURCE_DIR "/samples/") + QLatin1String(name));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Writes the bytes under the given name in the temporary folder and returns the full path as a
// std::string, the form ScriptedDialogs hands back from OpenFile. The write's success is not
// checked.
std::string Write(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(QLatin1String(name));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path.toStdString();
}

// Reads a whole file back by path. It is used to compare a fetched file with the session's copy,
// and to show that a file that could not be written kept its contents.
QByteArray Read(const std::string& path) {
    QFile file(QString::fromStdString(path));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The parameter image's CRC-32 over bytes 6.. stored at byte 2.
void Reseal(QByteArray& image) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(image.constData());
    // The image must hold at least six bytes, or the size_t length wraps around.
    const uint32_t crc = qel::commands::Crc32IsoHdlc({bytes + 6, size_t(image.size()) - 6});
    // Stored little-endian: byte 2 takes the lowest eight bits of the CRC and byte 5 the highest.
    for (int i = 0; i < 4; ++i) image[2 + i] = char(crc >> (8 * i));
}

// Finds the slot with this number in the session's stored list, or nullopt when none has it.
// Callers that dereference the result, as in Slot(window, 2)->used, rely on the writer listing
// that slot.
std::optional<qel::commands::StoredSlot> Slot(MainWindow& window, unsigned number) {
    for (const auto& slot : qel::commands::StoredSlots(*window.engine().Session())) {
        if (slot.slot == number) return slot;
    }
    return std::nullopt;
}

// True when any line holds part as a substring; an empty list gives false.
bool Contains(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

// Each test builds its own SimulatedWriter and MainWindow. It waits for deviceReady and then for
// Settled before it triggers a command, so the command's traffic follows the connection's start-up
// requests rather than mixing with them.
class FileCommandsTest : public QObject {
    Q_OBJECT
  private slots:
    // The three rows start from one good sample. One keeps its bytes but gets an upper-case
    // extension. One has a bit flipped at byte 100 and is not resealed, so its stored CRC no
    // longer matches. One has byte 0 set to 7 and is then resealed, so only the version check can
    // refuse it.
    void parameterFileRefusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("dialogs");
        const QByteArray good = Sample("family1.prs");
        QByteArray badCrc = good;
        badCrc[100] = char(badCrc[100] ^ 1);
        QByteArray version7 = good;
        version7[0] = 7;
        Reseal(version7);
        // For abc.PRS the window opens the chooser a second time. That call finds opens empty and
        // gets nullopt, a cancel, so two filters are recorded and only the warning is shown.
        QTest::newRow("abc.PRS") << "abc.PRS" << good << "Warning|Choose a parameter file" << 2;
        QTest::newRow("wrong CRC") << "crc.prs" << badCrc << "Kestrin|It is a checksum, error" << 1;
        QTest::newRow("version 7")
            << "v7.prs" << version7
            << "Kestrin|It doesn't cope with this parameter file. \n Upgrade the GUI.  " << 1;
    }
    void parameterFileRefusals() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(int, dialogs);
        SimulatedWriter writer({});
        QVERIFY(writer.Ready());
        QTemporaryDir dir;
        ScriptedBoxes boxes;
        // Questions are answered yes, so a refusal here cannot come from a declined confirmation.
        boxes.answer = true;
        ScriptedDialogs files;
        files.opens.push_back(Write(dir, name.toUtf8().constData(), bytes));
        MainWindow window(kGangShell, Language::English, WindowOptions{"t", true, true}, &boxes);
        window.UseFileDialogs(files);
        window.show();
        // Waits up to 15 s for the device to report ready, then for the connection's chain of
        // requests to end.
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().deviceReady, 15000);
        QVERIFY(Settled(window));
        window.action(kCmdPrmDownload)->trigger();
        QVERIFY(Settled(window));
        QCOMPARE(int(files.filters.size()), dialogs);  // a wrong name opens the dialog again
        // The first chooser always carries the parameter file filter, whatever the row.
        QCOMPARE(files.filters.front(), std::string("Parameter files(*.prs)"));
        QCOMPARE(boxes.shown.size(), size_t(1));
        // The whole message is compared: title and text as one recorded string.
        QCOMPARE(QString::fromStdString(boxes.shown.front()), message);
        QVERIFY(!window.traceText().contains(QStringLiteral("Start Command")));  // nothing sent
    }

    // A new parameter file is sent after one question; one the writer lists already is sent
    // only after the overwrite question (this writer then refuses the stored number, and no
    // set-up chain follows the failed send).
    void parameterFileRegistration_data() {
        // The "new" row expects one question and no refusal. The "stored" row expects two
        // questions and a refusal that starts with the given text.
        QTest::addColumn<QString>("sample");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("refusal");
        // An empty refusal selects the success branch below.
        QTest::newRow("new") << "family2.prs" << 1 << "";
        QTest::newRow("stored")
            << "family1.prs" << 2
            << "Kestrin|ERROR: The parameter file which has already been written";
    }
    void parameterFileRegistration() {
        QFETCH(QString, sample);
        QFETCH(int, questions);
        QFETCH(QString, refusal);
        SimulatedWriter writer({});
        QVERIFY(writer.Ready());
        QTemporaryDir dir;
        ScriptedBoxes boxes;
        boxes.answer = true;
        ScriptedDialogs files;
        const QByteArray bytes = Sample(sample.toUtf8().constData());
        const std::string path = Write(dir, sample.toUtf8().constData(), bytes);
        files.opens.push_back(path);
        MainWindow window(kGangShell, Language::English, WindowOptions{"t", true, true}, &boxes);
        window.UseFileDialogs(files);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().deviceReady, 15000);
        QVERIFY(Settled(window));
        // Counted before the command, so the success branch can expect exactly one more.
        const size_t prmsBefore = qel::commands::StoredPrms(*window.engine().Session()).size();
        window.action(kCmdPrmDownload)->trigger();
        QVERIFY(Settled(window));
        QCOMPARE(int(boxes.asked.size()), questions);
        // The first question names the full path written in the temporary folder and ends with a
        // space after the question mark.
        QCOMPARE(boxes.asked[0], "Kestrin / Parameter registration|May I register " + path + " ? ");
        const QString trace = window.traceText();
        QVERIFY2(trace.contains(QStringLiteral(">>COMMAND: PRM Send Command")), qPrintable(trace));
        // Checked in both rows.
        QVERIFY2(!trace.contains(QStringLiteral("PRM SET List Upload")), qPrintable(trace));
        const auto* image = reinterpret_cast<const uint8_t*>(bytes.constData());
        const bool listed =
            qel::commands::HasPrm(*window.engine().Session(), qel::commands::ImageLe32(image, 6));
        QVERIFY(listed);
        // On success no message appears, the stored count grows by one, and a start follows the
        // send in the trace.
        if (refusal.isEmpty()) {
            QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
            QCOMPARE(qel::commands::StoredPrms(*window.engine().Session()).size(), prmsBefore + 1);
            // lastIndexOf against indexOf: the connection's earlier starts lie before the send, so
            // only a start issued after the send passes this check.
            QVERIFY(trace.lastIndexOf(QStringLiteral("Start Command")) >
                    trace.indexOf(QStringLiteral("PRM Send Command")));
        } else {
            // Matched as a substring, so the text before the overwrite question is not pinned.
            QVERIFY(boxes.asked[1].find("has already been registered  May I overwrite it?") !=
                    std::string::npos);
            QCOMPARE(boxes.shown.size(), size_t(1));
            // startsWith, so the writer's refusal may carry more text after the pinned prefix.
            QVERIFY2(QString::fromStdString(boxes.shown[0]).startsWith(refusal),
                     boxes.shown[0].c_str());
        }
    }

    // In every row the only file on disk is x.set. The name typed without an extension and the
    // name with .txt must both reach it. missingQuestions counts the "doesn't exist"
    // confirmations.
    void settingFileNamesOpenTheSetFile_data() {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<int>("missingQuestions");
        QTest::newRow("x") << QStringList{"x"} << 0;
        QTest::newRow("x.txt") << QStringList{"x.txt"} << 0;
        // gone.set does not exist. The window asks whether to continue, the answer is yes, and the
        // next name from opens, x, is then used.
        QTest::newRow("missing, then x") << QStringList{"gone.set", "x"} << 1;
    }
    void settingFileNamesOpenTheSetFile() {
        QFETCH(QStringList, chosen);
        QFETCH(int, missingQuestions);
        SimulatedWriter writer({});
        QVERIFY(writer.Ready());
        QTemporaryDir dir;
        // Written from the family1 setting sample.
        Write(dir, "x.set", Sample("family1.set"));
        ScriptedBoxes boxes;
        boxes.answer = true;
        ScriptedDialogs files;
        for (const QString& name : chosen) files.opens.push_back(dir.filePath(name).toStdString());
        // Every list call answers slot 2 with no fetch path.
        files.list = [](const StoredSetInputs&) { return Chosen(2); };
        MainWindow window(kGangShell, Language::English, WindowOptions{"t", true, true}, &boxes);
        window.UseFileDialogs(files);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().deviceReady, 15000);
        QVERIFY(Settled(window));
        // Slot 2 starts empty, so any use it shows afterwards comes from this send.
        QVERIFY(!Slot(window, 2)->used);
        window.action(kCmdSetDownload)->trigger();
        QVERIFY(Settled(window));
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
        QCOMPARE(int(boxes.asked.size()), missingQuestions);
        if (missingQuestions) {
            QCOMPARE(boxes.asked[0],
                     std::string("Confirmation|SET File doesn't exist. Do you continue the "
                                 "management? "));
        }
        QCOMPARE(files.listInputs.size(), size_t(1));
        // The list was shown once, in register mode, with the default slot present and numbered 1.
        QCOMPARE(files.listInputs[0].mode, StoredSetMode::Register);
        QVERIFY(files.listInputs[0].defaultExists);
        QCOMPARE(files.listInputs[0].defaultNumber, 1u);
        // The writer lists the sent setting in the chosen slot after the start that follows.
        const auto slot = Slot(window, 2);
        QVERIFY(slot && slot->used);
        // Slot 1 holds the family1 setting, which settingFetchAndDelete reads back, so a matching
        // name ties slot 2 to the file just sent.
        QCOMPARE(slot->settingName, Slot(window, 1)->settingName);
    }

    // A family2 setting file, whose parameter file this writer does not hold, must be refused with
    // one message.
    void settingFileRefusedWithoutItsParameterFile() {
        SimulatedWriter writer({});
        QVERIFY(writer.Ready());
        QTemporaryDir dir;
        ScriptedBoxes boxes;
        ScriptedDialogs files;
        files.opens.push_back(Write(dir, "other.set", Sample("family2.set")));
        files.list = [](const StoredSetInputs&) { return Chosen(2); };
        MainWindow window(kGangShell, Language::English, WindowOptions{"t", true, true}, &boxes);
        window.UseFileDialogs(files);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().deviceReady, 15000);
        QVERIFY(Settled(window));
        window.action(kCmdSetDownload)->trigger();
        QVERIFY(Settled(window));
        QCOMPARE(boxes.shown.size(), size_t(1));
        QCOMPARE(boxes.shown[0], std::string("Kestrin|A parameter file doesn't exist"));
        QVERIFY(files.listInputs.empty());  // refused before a slot is chosen
    }

    void settingFetchAndDelete() {
        SimulatedWriter writer({});
        QVERIFY(writer.Ready());
        QTemporaryDir dir;
        ScriptedBoxes boxes;
        ScriptedDialogs files;
        // Its 20000 bytes of 'o' must be replaced entirely, so after the fetch the file's size
        // must equal the session buffer's.
        const std::string out = Write(dir, "out.set", QByteArray(20000, 'o'));  // an older file
        // Captures out by reference; out outlives every call made in this test.
        files.list = [&out](const StoredSetInputs&) { return Chosen(1, out); };
        MainWindow window(kGangShell, Language::English, WindowOptions{"t", true, true}, &boxes);
        window.UseFileDialogs(files);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().deviceReady, 15000);
        QVERIFY(Settled(window));

        window.action(kCmdSetUpload)->trigger();
        QVERIFY(Settled(window));
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
        // back() is the latest list call, which was shown in fetch mode.
        QCOMPARE(files.listInputs.back().mode, StoredSetMode::Fetch);
        const SessionBlock& session = *window.engine().Session();
        const QByteArray fetched = Read(out);
        // The file on disk, the session's UploadedSetting buffer and the family1 sample must be
        // identical.
        QCOMPARE(fetched.size(), qsizetype(sizeof session.UploadedSetting));  // replaced whole
        QCOMPARE(fetched, QByteArray(reinterpret_cast<const char*>(session.UploadedSetting),
                                     sizeof session.UploadedSetting));
        QCOMPARE(fetched, Sample("family1.set"));

        // A file that cannot be written: named in a message, the existing file unchanged.
        const std::string locked = "/proc/version";
        const QByteArray before = Read(locked);
        files.list = [&locked](const StoredSetInputs&) { return Chosen(1, locked); };
        window.action(kCmdSetUpload)->trigger();
        QVERIFY(Settled(window));
        // The count is 1 in total, since the earlier fetch showed no message.
        QCOMPARE(boxes.shown.size(), size_t(1));
        QVERIFY2(Contains(boxes.shown, "Kestrin|/proc/version could not be written"),
                 Joined(boxes.shown).c_str());
        // The failed write leaves the existing contents unchanged.
        QCOMPARE(Read(locked), before);

        // Delete on slot 1; no path is needed.
        files.list = [](const StoredSetInputs&) { return Chosen(1); };
        window.action(kCmdSetDelete)->trigger();
        QVERIFY(Settled(window));
        QCOMPARE(files.listInputs.back().mode, StoredSetMode::Delete);
        QVERIFY(!Slot(window, 1)->used);
        // Nothing left to fetch or delete.
        QVERIFY(!window.action(kCmdSetUpload)->isEnabled());
        QVERIFY(!window.action(kCmdSetDelete)->isEnabled());
    }
};

// QTEST_MAIN creates the application and runs each private slot, with each _data slot feeding its
// rows to the test of the same name.
QTEST_MAIN(FileCommandsTest)
#include "file_commands_test.moc"
