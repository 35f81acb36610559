// Files between the PC and the writer: parameter and setting files, images, the checksum
// display, and the refusals and faults on the way.
#include <sys/stat.h>

#include <boost/crc.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>

#include "cli_fixture.h"
#include "devctl/qel.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The expected values are computed here, not with the code under test.
template <bool kFinalXor>
uint32_t Crc32(std::span<const uint8_t> bytes) {
    // CRC-32 over polynomial 0x04C11DB7, initial value all ones, with neither input nor output
    // reflected. kFinalXor chooses a final XOR with all ones (the BZIP2 form) or none (the MPEG-2
    // form).
    boost::crc_optimal<32, 0x04C11DB7, 0xFFFFFFFF, kFinalXor ? 0xFFFFFFFF : 0, false, false> crc;
    crc.process_bytes(bytes.data(), bytes.size());
    return crc.checksum();
}
// The BZIP2 form is what download and info report as "crc". The MPEG-2 form is what checksum
// reports as crc_1m and crc_2m.
const auto Crc32Bzip2 = Crc32<true>;
const auto Crc32Mpeg2 = Crc32<false>;

// Prints eight uppercase, zero-padded hex digits, the form the program's results use. For example,
// 0x1A2B becomes "00001A2B". The buffer holds the eight digits plus the terminating NUL.
std::string Hex32(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

class TransfersTest : public CliTest {};

// No Seed here, so info first shows null for both the image and the default slot. The test then
// registers the parameter file, sends the setting to slot 1 as default, and downloads the image.
// The download must report the BZIP2 CRC of the image bytes and at least one progress event.
TEST_F(TransfersTest, AnEmptyWriterTakesParameterSettingAndImageAndGivesThemBack) {
    StartWriter();
    const std::string image = WriteImage("program.hex", 0x4000);
    const std::string crc = Hex32(Crc32Bzip2(image_));

    CliOutput info = Kestrin({"info"});
    ASSERT_EQ(info.exit, 0) << info.out;
    EXPECT_TRUE(info.Events("info")[0]->at("image").is_null());
    EXPECT_TRUE(info.Events("info")[0]->at("default_slot").is_null());

    EXPECT_EQ(Kestrin({"prm", "register", Sample("family1.prs")}).exit, 0);
    CliOutput send = Kestrin({"set", "send", Sample("family1.set"), "--slot", "1", "--default"});
    ASSERT_EQ(send.exit, 0) << send.out;
    EXPECT_TRUE(send.Result().at("default").get<bool>());
    CliOutput download = Kestrin({"image", "download", image});
    ASSERT_EQ(download.exit, 0) << download.out;
    EXPECT_EQ(download.ResultText("crc"), crc);
    EXPECT_FALSE(download.Events("progress").empty());

    // After the transfers, info names the registered parameter file, the slot's setting and the
    // image with the same CRC.
    info = Kestrin({"info"});
    ASSERT_EQ(info.exit, 0);
    const auto& facts = *info.Events("info")[0];
    EXPECT_EQ(facts.at("default_slot").get<int64_t>(), 1);
    EXPECT_EQ(facts.at("prm_files").at(0).at("number").get<int64_t>(), 1001);
    EXPECT_EQ(facts.at("slots").at(0).at("setting").get<std::string>(), "family1-demo");
    EXPECT_EQ(facts.at("image").at("name").get<std::string>(), "program.hex");
    EXPECT_EQ(facts.at("image").at("crc").get<std::string>(), crc);

    // Upload and fetch must return byte-identical data: the S-records equal image_, and the
    // setting file equals the sample that was sent.
    CliOutput upload = Kestrin({"image", "upload", Path("back.s")});
    ASSERT_EQ(upload.exit, 0) << upload.out;
    EXPECT_EQ(ReadSRecordFile(Path("back.s")), image_);

    CliOutput fetched = Kestrin({"set", "fetch", "1", "-o", Path("back.set")});
    ASSERT_EQ(fetched.exit, 0);
    EXPECT_EQ(ReadBinaryFile(Path("back.set")), ReadBinaryFile(Sample("family1.set")));
}

TEST_F(TransfersTest, ChecksumShowsTheWritersSumAndTheCrcSumsOfTheStoredImage) {
    SeedDemoWriter();
    StartWriter();
    // SeedDemoWriter stores seed.hex, so inspecting that file gives the loader's own checksum to
    // compare with.
    CliOutput inspect = Kestrin({"image", "inspect", Path("seed.hex")});
    ASSERT_EQ(inspect.exit, 0);

    CliOutput sums = Kestrin({"checksum"});
    ASSERT_EQ(sums.exit, 0) << sums.out;
    // The writer's 16-bit sum of the stored image equals the loader's sum of the file.
    EXPECT_EQ(sums.ResultText("checksum"), inspect.ResultText("checksum"));
    // The expected CRCs are taken over the image padded with 0xFF up to 0x200000 bytes. crc_1m
    // covers only the first 0x100000 bytes; crc_2m covers the whole padded buffer.
    std::vector<uint8_t> padded(0x200000, 0xFF);
    std::copy(image_.begin(), image_.end(), padded.begin());
    EXPECT_EQ(sums.ResultText("crc_1m"), Hex32(Crc32Mpeg2(std::span(padded).first(0x100000))));
    EXPECT_EQ(sums.ResultText("crc_2m"), Hex32(Crc32Mpeg2(padded)));
}

TEST_F(TransfersTest, SlotsAreFetchedMadeDefaultAndDeleted) {
    // Two parameter files and two settings are seeded, with slot 1 as the default.
    Seed({"--prm", Sample("family1.prs"), "--prm", Sample("family2.prs"), "--set", "1",
          Sample("family1.set"), "--set", "2", Sample("family2.set"), "--default", "1"});
    StartWriter();

    CliOutput fetch = Kestrin({"set", "fetch", "2", "-o", Path("two.set")});
    ASSERT_EQ(fetch.exit, 0);
    EXPECT_EQ(ReadBinaryFile(Path("two.set")), ReadBinaryFile(Sample("family2.set")));

    // Making slot 2 the default reports changed true. Repeating the command still exits 0 but
    // reports changed false.
    CliOutput makeDefault = Kestrin({"set", "default", "2"});
    ASSERT_EQ(makeDefault.exit, 0) << makeDefault.out;
    EXPECT_TRUE(makeDefault.Result().at("changed").get<bool>());
    CliOutput again = Kestrin({"set", "default", "2"});
    EXPECT_EQ(again.exit, 0);
    EXPECT_FALSE(again.Result().at("changed").get<bool>());

    // After slot 1 is deleted, the list still has 8 slot events: slot 1 is unused, slot 2 is the
    // default, and both parameter files remain.
    EXPECT_EQ(Kestrin({"set", "delete", "1"}).exit, 0);
    CliOutput list = Kestrin({"set", "list"});
    ASSERT_EQ(list.exit, 0);
    const auto slots = list.Events("slot");
    ASSERT_EQ(slots.size(), 8u);
    EXPECT_FALSE(slots[0]->at("used").get<bool>());
    EXPECT_TRUE(slots[1]->at("default").get<bool>());
    EXPECT_EQ(list.Events("prm").size(), 2u);

    // Fetching the now empty slot is a writer refusal (exit 2, code 6) and creates no output file.
    // Deleting the empty slot again is refused the same way.
    CliOutput empty = Kestrin({"set", "fetch", "1", "-o", Path("one.set")});
    EXPECT_EQ(empty.exit, 2);
    EXPECT_EQ(empty.ResultNumber("code"), 6);  // no such setting file
    EXPECT_FALSE(fs::exists(Path("one.set")));
    EXPECT_EQ(Kestrin({"set", "delete", "1"}).exit, 2);
}

TEST_F(TransfersTest, ARegisteredParameterFileIsNotSentTwice) {
    Seed({"--prm", Sample("family1.prs")});
    StartWriter();
    // Without --force, an already registered file is skipped: exit 0 and sent false. With --force
    // it is sent, and the writer's refusal code 3 comes back with exit 2.
    CliOutput skip = Kestrin({"prm", "register", Sample("family1.prs")});
    EXPECT_EQ(skip.exit, 0);
    EXPECT_FALSE(skip.Result().at("sent").get<bool>());
    CliOutput force = Kestrin({"prm", "register", "--force", Sample("family1.prs")});
    EXPECT_EQ(force.exit, 2);
    EXPECT_EQ(force.ResultNumber("code"), 3);  // already written
}

TEST_F(TransfersTest, BuildsTheSampleSettingFromJson) {
    // This setup describes the same setting as the family1.set sample, so the built file must
    // match it byte for byte.
    std::ofstream(Path("setup.json")) << R"({
      "name": "family1-demo", "device": 0, "oscillator_hz": 5000000, "multiplier": "2.0",
      "serial_clock_hz": 1000000, "baud_rate": 153600, "operation": "chip",
      "start_block": 0, "end_block": 15,
      "command_options": {"blank_check_before_erase": true, "read_verify_after_program": true},
      "security": {"chip_erase_disabled": false, "block_erase_disabled": false,
                   "program_disabled": false, "read_disabled": false,
                   "boot_block_reprogramming_disabled": false},
      "boot_block_end": 3, "fs_block_start": 0, "fs_block_end": 15})";
    CliOutput build = Kestrin({"set", "build", "--prm", Sample("family1.prs"), "--setup",
                               Path("setup.json"), "-o", Path("built.set")});
    ASSERT_EQ(build.exit, 0) << build.out;
    EXPECT_EQ(ReadBinaryFile(Path("built.set")), ReadBinaryFile(Sample("family1.set")));

    // A faulty set-up names its place and writes nothing.
    struct Fault {
        std::string file;
        std::string text;
        std::string place;
    };
    const Fault faults[] = {
        {"broken.json", "{\n  \"name\": \"x\",\n  \"device\": 0,,\n}", "broken.json:3:"},
        {"twice.json", "{\"name\": \"x\",\n \"device\": 0, \"name\": \"y\"}", "twice.json:2:15:"},
        {"deep.json", std::string(40, '['), "deep.json:1:33:"},
    };
    for (const Fault& fault : faults) {
        std::ofstream(Path(fault.file)) << fault.text;
        CliOutput broken = Kestrin({"set", "build", "--prm", Sample("family1.prs"), "--setup",
                                    Path(fault.file), "-o", Path("broken.set")});
        // A faulty setup exits 4 and leaves no broken.set behind.
        EXPECT_EQ(broken.exit, 4) << fault.file;
        EXPECT_NE(broken.ResultText("text").find(fault.place), std::string::npos) << broken.out;
        EXPECT_FALSE(fs::exists(Path("broken.set"))) << fault.file;
    }

    // The single writer's own members are refused by the gang program, taken by the single one.
    std::ofstream(Path("single.json")) << R"({"name": "s", "device": 3, "supply_voltage": "5V"})";
    // The same arguments differ only in the program: kestrin-cli refuses the single-writer member
    // with exit 4, while dovelin-cli accepts it and writes a 16384-byte setting file.
    const std::vector<std::string> args = {
        "set", "build",      "--prm", Sample("family1.prs"), "--setup", Path("single.json"),
        "-o",  Path("s.set")};
    EXPECT_EQ(Kestrin(args).exit, 4);
    EXPECT_EQ(Dovelin(args).exit, 0);
    EXPECT_EQ(ReadBinaryFile(Path("s.set")).size(), 16384u);
}

// Refusals and storage errors of the writer are exit code 2, with the writer's code.
TEST_F(TransfersTest, WriterRefusalsEndWithTheirCode) {
    struct Case {
        std::vector<std::string> faults;
        std::vector<std::string> command;
        int64_t code;
        bool image;  // the writer holds an image
    };
    // Each case injects a writer error with --writer-error and runs one command. The command must
    // end with exit 2 and carry the injected code, for example 34 for the NAND read error on info.
    const Case cases[] = {
        {{}, {"image", "upload", "up.s"}, 8, false},  // nothing stored: the refused upload
        {{"--writer-error", "0x03:4"}, {"prm", "register", "family2"}, 4, false},  // no room
        {{"--writer-error", "0x07:34"}, {"info"}, 34, false},  // NAND read error
        // Error items in place of the start exchange's identification and of a setting slot.
        {{"--writer-error", "0x01:34:1"}, {"info"}, 34, false},
        {{"--writer-error", "0x01:35:2"}, {"set", "list"}, 35, false},
        {{"--writer-error", "0x07:34:3"}, {"info"}, 34, false},
        {{"--writer-error", "0x0C:35:3"}, {"image", "upload", "up.s"}, 35, true},  // error item
        {{"--writer-error", "0x08:18:1"}, {"set", "send", "family1", "--slot", "2"}, 18, false},
    };
    const std::string image = WriteImage("stored.hex", 0x4000);
    int round = 0;
    for (const Case& c : cases) {
        // Each round seeds its own named state, so every case starts from the same seed and not
        // from what an earlier case changed.
        const std::string state = "refusal-" + std::to_string(round++);
        std::vector<std::string> seed = {
            "--prm", Sample("family1.prs"), "--set", "1", Sample("family1.set"), "--default", "1"};
        // Only cases whose image flag is set get the stored image in slot 1, which the error item
        // on upload needs.
        if (c.image) seed.insert(seed.end(), {"--image", "1", image});
        Seed(seed, state);
        // The previous round's writer is dropped from daemons_ before a writer is started on this
        // round's state.
        daemons_.clear();
        StartWriter(WriterSpec().State(state).Extra(c.faults));
        std::vector<std::string> args = c.command;
        // The short names in the table are replaced by sample or output paths before the command
        // runs.
        for (std::string& arg : args) {
            if (arg == "family1") arg = Sample("family1.set");
            if (arg == "family2") arg = Sample("family2.prs");
            if (arg == "up.s") arg = Path("up.s");
        }
        CliOutput run = Kestrin(args);
        EXPECT_EQ(run.exit, 2) << args[0] << ": " << run.out;
        EXPECT_EQ(run.ResultNumber("code"), c.code) << args[0] << ": " << run.out;
        // No refused upload may leave its output file.
        EXPECT_FALSE(fs::exists(Path("up.s")));
    }
}

TEST_F(TransfersTest, ImagesNeedADefaultSlotOnTheGangWriter) {
    Seed({"--prm", Sample("family1.prs")});
    StartWriter();
    const std::string image = WriteImage("p.hex", 0x1000);
    // The parameter file is registered but no setting is the default, so the download is refused
    // with exit 2. The text points to "set send".
    CliOutput download = Kestrin({"image", "download", image});
    EXPECT_EQ(download.exit, 2);
    EXPECT_NE(download.ResultText("text").find("set send"), std::string::npos);
}

// Input the program cannot use is exit code 4, and nothing reaches the writer or the disk.
TEST_F(TransfersTest, UnusableInputIsRefusedBeforeAnythingIsSent) {
    SeedDemoWriter();
    StartWriter();
    std::ofstream(Path("short.set")) << "not a setting";
    std::ofstream(Path("text.hex")) << "hello\n";
    fs::create_directory(Path("dir.s"));
    struct Case {
        std::vector<std::string> args;
    };
    // Every case must fail on the PC side: files that are missing or malformed, a parameter image
    // that fails its check, a setting whose parameter file is absent, slot 9, unusable output
    // paths, bad socket ranges, serial ranges that do not fit, and unknown options or commands.
    const Case cases[] = {
        {{"image", "download", Path("missing.hex")}},
        {{"image", "download", Path("text.hex")}},
        {{"image", "inspect", Path("text.hex")}},
        {{"prm", "register", Path("missing.prs")}},
        {{"prm", "register", Sample("family1.set")}},  // fails the parameter image check
        {{"set", "send", Path("short.set"), "--slot", "2"}},
        {{"set", "send", Sample("family2.set"), "--slot", "2"}},  // its parameter file is absent
        {{"set", "send", Sample("family1.set"), "--slot", "9"}},
        {{"image", "upload", Path("no-such-dir/up.s")}},
        {{"image", "upload", Path("dir.s")}},
        {{"read", "-o", Path("no-such-dir/r.s")}},
        {{"epv", "--sockets", "9"}},
        {{"epv", "--sockets", "3-1"}},
        {{"epv", "--serial", "100:3:1"}},
        {{"epv", "--serial", "FFFE:4:1"}},  // runs past the operation range (0..3FFF)
        {{"epv", "--bogus"}},
        {{"frobnicate"}},
        {{}},
    };
    // Every case exits 4 and explains itself in a non-empty text.
    for (const Case& c : cases) {
        CliOutput run = Kestrin(c.args);
        EXPECT_EQ(run.exit, 4) << (c.args.empty() ? "" : c.args[0]) << ": " << run.out;
        EXPECT_FALSE(run.ResultText("text").empty());
    }
    // The writer still holds only what it was seeded with.
    CliOutput list = Kestrin({"set", "list"});
    // Slot 2 stays unused, so neither refused "set send" reached the writer. No ".tmp-" file is
    // left in root_.
    EXPECT_FALSE(list.Events("slot")[1]->at("used").get<bool>());
    for (const auto& entry : fs::directory_iterator(root_))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos);
}

// An output path that is a symbolic link is written through to its target; a FIFO, socket or
// device is refused with the path (exit 4) and left as it was.
TEST_F(TransfersTest, OutputsGoThroughLinksAndNeverReplaceOtherThanRegularFiles) {
    SeedDemoWriter();
    StartWriter();
    fs::create_directory(Path("real"));
    std::ofstream(Path("real/up.s")) << "old";
    // link.s points at real/up.s, which holds "old". The upload must replace the target's contents
    // and keep link.s a symbolic link; the new first line starts with an S315 record.
    fs::create_symlink("real/up.s", Path("link.s"));
    CliOutput upload = Kestrin({"image", "upload", Path("link.s")});
    ASSERT_EQ(upload.exit, 0) << upload.out;
    EXPECT_TRUE(fs::is_symlink(Path("link.s")));
    std::ifstream in(Path("real/up.s"));
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first.substr(0, 4), "S315") << first;

    // A FIFO and a link to /dev/null are both refused with exit 4, with the path named in the
    // text, and neither is changed.
    ASSERT_EQ(::mkfifo(Path("fifo.s").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", Path("null.s"));
    for (const std::string& out : {Path("fifo.s"), Path("null.s")}) {
        CliOutput refused = Kestrin({"image", "upload", out});
        EXPECT_EQ(refused.exit, 4) << refused.out;
        EXPECT_NE(refused.ResultText("text").find(out), std::string::npos) << refused.out;
    }
    EXPECT_TRUE(fs::is_fifo(Path("fifo.s")));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    for (const auto& entry : fs::directory_iterator(root_))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos);
}

// An output path the file cannot go to is refused (exit 4, naming the path) before the writer
// is looked for: no writer is running here, so a command that went to the writer first would
// end with the missing writer instead.
TEST_F(TransfersTest, OutputPathsAreCheckedBeforeTheWriterIsTouched) {
    // No writer is started in this test, so any command that reached the writer first would end
    // differently from the exit 4 expected here.
    fs::create_directory(Path("dir.s"));
    fs::create_directory(Path("dir2.s"));  // socket 2's read-back file
    std::ofstream(Path("plain")) << "a file, not a folder";
    ASSERT_EQ(::mkfifo(Path("fifo.s").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", Path("null.s"));
    struct Case {
        const char* what;
        std::string path;  // the path the text must name
        std::vector<std::string> gangArgs;
    };
    std::vector<Case> cases = {
        {"missing folder", Path("no-such-dir/x.s"), {}},
        {"a folder", Path("dir.s"), {}},
        {"under a file", Path("plain/x.s"), {}},
        {"a FIFO", Path("fifo.s"), {}},
        {"a device", Path("null.s"), {}},
    };
    // The permission case is added only for a non-root user, because the superuser may write into
    // the locked folder anyway.
    if (::geteuid() != 0) {  // the superuser may write into any folder
        fs::create_directory(Path("locked"));
        fs::permissions(Path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back({"no permission", Path("locked/x.s"), {}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each bad path is tried with upload and with fetch on both programs, and the text must
        // name the path as given.
        const std::vector<std::vector<std::string>> commands = {
            {"image", "upload", c.path},
            {"set", "fetch", "1", "-o", c.path},
        };
        for (const auto& args : commands) {
            for (const char* program : {"kestrin-cli", "dovelin-cli"}) {
                CliOutput run = Cli(program, args);
                EXPECT_EQ(run.exit, 4) << program << " " << args[0] << ": " << run.out;
                EXPECT_NE(run.ResultText("text").find(c.path), std::string::npos) << run.out;
            }
        }
        // The single writer's read-back goes to the path as given.
        CliOutput read = Dovelin({"read", "-o", c.path});
        EXPECT_EQ(read.exit, 4) << read.out;
        EXPECT_NE(read.ResultText("text").find(c.path), std::string::npos) << read.out;
    }
    // The gang writer's read-back files are checked for the sockets named; with all sockets,
    // the folder they go into.
    struct ReadCase {
        std::vector<std::string> args;
        std::string path;
    };
    // With sockets 1 and 2 and "-o dir.s", socket 2's read-back file is dir2.s. That path is a
    // folder, so the text must name dir2.s. The last two cases give a folder path or "." instead
    // of a file name, and both must be refused.
    const ReadCase reads[] = {
        {{"read", "--sockets", "1,2", "-o", Path("dir.s")}, Path("dir2.s")},
        {{"read", "-o", Path("no-such-dir/r.s")}, Path("no-such-dir/r.s")},
        {{"read", "-o", Path("plain/r.s")}, Path("plain/r.s")},
        // Paths that name no file, which must not become the names "1" or ".1" in the folder.
        {{"read", "--sockets", "1", "-o", root_ + "/"}, root_ + "/"},
        {{"read", "-o", root_ + "/."}, root_ + "/."},
    };
    for (const ReadCase& c : reads) {
        CliOutput read = Kestrin(c.args);
        EXPECT_EQ(read.exit, 4) << read.out;
        EXPECT_NE(read.ResultText("text").find(c.path), std::string::npos) << read.out;
    }
    // The FIFO and the folder are left as they were, and no file named "1" or ".1" appeared in
    // root_.
    EXPECT_TRUE(fs::is_fifo(Path("fifo.s")));
    EXPECT_TRUE(fs::is_directory(Path("dir.s")));
    EXPECT_FALSE(fs::exists(Path("1")));
    EXPECT_FALSE(fs::exists(Path(".1")));
}

// An image the loader refuses ends with the loader's code, in the failure and the result alike,
// and the text names the line at fault.
TEST_F(TransfersTest, ImageLoadFailuresCarryTheLoadersCode) {
    struct Case {
        const char* name;
        std::string content;
        int64_t code;
        const char* text;  // part of the text
    };
    const Case cases[] = {
        {"checksum", ":0400100001020304E3\n:00000001FF\n", QelHEX_CHECKSUM, "(line 1)"},
        {"comment line", ":0400100001020304E2\n# more\n:00000001FF\n", QelHEX_MALFORMED, "line 2"},
        {"no data", ":00000001FF\n", QelHEX_NO_DATA, "no data record"},
    };
    // Each bad image exits 4, and the loader's code appears both in the result and in the single
    // failure event.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(Path("bad.hex")) << c.content;
        CliOutput run = Kestrin({"image", "inspect", Path("bad.hex")});
        EXPECT_EQ(run.exit, 4);
        EXPECT_EQ(run.ResultNumber("code"), c.code);
        ASSERT_EQ(run.Events("failure").size(), 1u);
        EXPECT_EQ(run.Events("failure")[0]->at("code").get<int64_t>(), c.code);
        EXPECT_NE(run.ResultText("text").find(c.text), std::string::npos) << run.out;
    }
}

TEST_F(TransfersTest, TextsFollowTheLocaleUnlessTheLanguageIsGiven) {
    const std::vector<std::string> args = {"image", "download", Path("missing.hex")};
    // The Japanese locale alone gives Japanese texts, and --lang en overrides it even under the
    // same LANG.
    CliOutput japanese = Cli("kestrin-cli", args, {{"LANG", "ja_JP.UTF-8"}});
    CliOutput english =
        Cli("kestrin-cli", {"--lang", "en", args[0], args[1], args[2]}, {{"LANG", "ja_JP.UTF-8"}});
    EXPECT_EQ(japanese.exit, 4);
    EXPECT_NE(japanese.ResultText("text").find("見つかりません"), std::string::npos)
        << japanese.out;
    EXPECT_NE(english.ResultText("text").find("was not found"), std::string::npos) << english.out;

    // The library's record texts follow the same choice.
    StartWriter();
    CliOutput refused = Cli("kestrin-cli", {"--lang", "ja", "set", "fetch", "3", "-o", Path("x")});
    EXPECT_EQ(refused.exit, 2);
    EXPECT_NE(refused.ResultText("text").find("設定ファイル"), std::string::npos) << refused.out;
}

TEST_F(TransfersTest, TheDownloadSummaryNamesTheSlotInTheChosenLanguage) {
    SeedDemoWriter();
    StartWriter();
    const std::string image = WriteImage("summary.hex", 0x100);
    // The Japanese summary uses its own wording for the slot and must not contain the English
    // "(slot".
    const ProcessResult japanese =
        CliWith("kestrin-cli", {"--lang", "ja", "image", "download", image}, {});
    EXPECT_EQ(japanese.exitCode, 0) << japanese.err;
    EXPECT_NE(japanese.out.find("保存しました（スロット 1）。"), std::string::npos) << japanese.out;
    EXPECT_EQ(japanese.out.find("(slot"), std::string::npos) << japanese.out;
    const ProcessResult english =
        CliWith("kestrin-cli", {"--lang", "en", "image", "download", image}, {});
    EXPECT_NE(english.out.find("in the writer (slot 1)."), std::string::npos) << english.out;
}

}  // namespace
}  // namespace e2e
