// One command on several gang writers at once: --all and --writer given more than once.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli_fixture.h"

namespace e2e {
namespace {

// Fixture for one command run across several simulated gang writers. Each writer has its own state
// directory, so the stored files and targets of different writers stay apart.
class SeveralWritersTest : public CliTest {
  protected:
    // Writers line-1 .. line-N, serial numbers GANG-1 .. GANG-N, each with the demo set-up;
    // `faults[i]` are the fault options of writer i + 1.
    void StartWriters(unsigned count, const std::vector<std::vector<std::string>>& faults = {}) {
        // Writer i gets state-i, name line-i and serial GANG-i. `faults` is indexed from the first
        // writer, and a writer past its end gets no extra options, so {{}, {...}} faults only
        // writer 2.
        for (unsigned i = 1; i <= count; ++i) {
            const std::string state = "state-" + std::to_string(i);
            SeedDemoWriter(state);
            StartWriter(
                WriterSpec()
                    .Name("line-" + std::to_string(i))
                    .Serial("GANG-" + std::to_string(i))
                    .State(state)
                    .Extra(i - 1 < faults.size() ? faults[i - 1] : std::vector<std::string>{}));
        }
    }

    // (writer serial, socket) -> result of every socket event.
    static std::map<std::pair<std::string, int64_t>, std::string> Results(const CliOutput& run) {
        std::map<std::pair<std::string, int64_t>, std::string> results;
        // The key pairs the serial with the socket, so socket 3 on two writers gives two entries.
        // A pair reported twice fails the test, and the later result is the one kept.
        for (const auto* event : run.Events("socket")) {
            const auto key = std::pair{event->at("writer").get<std::string>(),
                                       event->at("socket").get<int64_t>()};
            EXPECT_FALSE(results.count(key)) << "reported twice: " << event->dump();
            results[key] = event->at("result").get<std::string>();
        }
        return results;
    }
};

// Four writers with 8 sockets each give the 32 results, and the overall result has one entry per
// writer.
TEST_F(SeveralWritersTest, AllFourWritersRunTheirThirtyTwoSockets) {
    StartWriters(4);
    CliOutput epv = Kestrin({"--all", "epv"});
    ASSERT_EQ(epv.exit, 0) << epv.out << epv.err;
    const auto results = Results(epv);
    ASSERT_EQ(results.size(), 32u) << epv.out;
    for (const auto& [key, result] : results)
        EXPECT_EQ(result, "OK") << key.first << " " << key.second;
    EXPECT_EQ(epv.ResultNumber("ok"), 32);
    EXPECT_EQ(epv.ResultNumber("ng"), 0);
    ASSERT_EQ(epv.Result().at("writers").size(), 4u);
}

TEST_F(SeveralWritersTest, AFailingTargetIsNgOnlyInItsWriterAndSocket) {
    // Only the second writer gets the target fault, so exactly GANG-2 socket 3 must be NG. Only
    // that writer's own exit is 1, while the overall ng count is 1.
    StartWriters(4, {{}, {"--target-fault", "3:43:any:answer"}});
    CliOutput epv = Kestrin({"--all", "epv"});
    EXPECT_EQ(epv.exit, 1) << epv.out;
    const auto results = Results(epv);
    ASSERT_EQ(results.size(), 32u);
    for (const auto& [key, result] : results) {
        const bool faulty = key == std::pair<std::string, int64_t>{"GANG-2", 3};
        EXPECT_EQ(result, faulty ? "NG" : "OK") << key.first << " " << key.second;
    }
    EXPECT_EQ(epv.ResultNumber("ng"), 1);
    for (const auto& writer : epv.Result().at("writers"))
        EXPECT_EQ(writer.at("exit").get<int>(), writer.at("writer") == "GANG-2" ? 1 : 0);
}

TEST_F(SeveralWritersTest, SerialNumbersContinueFromOneWriterToTheNext) {
    StartWriters(2);
    // --writer accepts either a name (line-1) or a serial (GANG-2). Numbers start at 0xFE, so the
    // 16 sockets take 0xFE through 0x10D and the next number is 0x10E.
    CliOutput epv =
        Kestrin({"--writer", "line-1", "--writer", "GANG-2", "epv", "--serial", "3FF0:4:FE"});
    ASSERT_EQ(epv.exit, 0) << epv.out;
    ASSERT_EQ(Results(epv).size(), 16u);
    EXPECT_EQ(epv.ResultText("next_serial"), "0000010e");

    // Read back from each simulator: writer w, socket s holds 0xFE + 8 (w - 1) + s - 1.
    for (unsigned w = 1; w <= 2; ++w) {
        // read -o writes one file per socket by putting the socket number before the extension, so
        // w1.s gives w11.s through w18.s, as the path built below expects.
        const std::string out = Path("w" + std::to_string(w) + ".s");
        CliOutput read = Kestrin({"--writer", "line-" + std::to_string(w), "read", "-o", out});
        ASSERT_EQ(read.exit, 0) << read.out;
        for (unsigned s = 1; s <= 8; ++s) {
            const auto bytes =
                ReadSRecordFile(Path("w" + std::to_string(w) + std::to_string(s) + ".s"));
            ASSERT_GE(bytes.size(), 0x3FF4u);
            uint32_t value = 0;
            // The 4 bytes at 0x3FF0 are read least significant first. For example, writer 2 socket
            // 8 must hold 0xFE + 8 + 7 = 0x10D, the last number before next_serial.
            for (int i = 0; i < 4; ++i) value |= uint32_t(bytes[0x3FF0 + i]) << (8 * i);
            EXPECT_EQ(value, 0xFEu + 8 * (w - 1) + s - 1) << "writer " << w << " socket " << s;
        }
    }
}

// The link of the third writer drops in its EPV's progress poll: the others finish, and the
// result names the dropped one with the link failure.
TEST_F(SeveralWritersTest, AWriterThatDropsDoesNotStopTheOthers) {
    // Only writer 3 gets --drop-after, so 16 of the 24 sockets report. The overall exit is 3, and
    // only the dropped writer's entry has exit 3 and a text.
    StartWriters(3, {{}, {}, {"--drop-after", "87"}});
    CliOutput epv = Kestrin({"--all", "epv"});
    EXPECT_EQ(epv.exit, 3) << epv.out;
    const auto results = Results(epv);
    EXPECT_EQ(results.size(), 16u) << epv.out;
    for (const auto& [key, result] : results) EXPECT_NE(key.first, "GANG-3");
    for (const auto& writer : epv.Result().at("writers")) {
        const bool dropped = writer.at("writer") == "GANG-3";
        EXPECT_EQ(writer.at("exit").get<int>(), dropped ? 3 : 0) << writer.dump();
        EXPECT_EQ(writer.contains("text"), dropped) << writer.dump();
    }
    EXPECT_EQ(epv.ResultNumber("ok"), 16);
}

TEST_F(SeveralWritersTest, ThePeoplesTableHasAWriterColumn) {
    StartWriters(2);
    // CliWith returns the raw output, so the table is checked as printed. Rows are matched with
    // their exact spacing, so any change in column widths fails this test.
    const ProcessResult run = CliWith("kestrin-cli", {"--all", "blank", "--sockets", "2"}, {});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    for (const char* row : {"GANG-1  2         OK", "GANG-2  2         OK"})
        EXPECT_NE(run.out.find(row), std::string::npos) << row << "\n" << run.out;
    EXPECT_NE(run.out.find("Writer"), std::string::npos) << run.out;
}

TEST_F(SeveralWritersTest, WhatCannotRunOnSeveralWritersIsRefusedBeforeAnyRuns) {
    StartWriters(2);
    const std::vector<std::vector<std::string>> cases = {
        {"--all", "info"},                                    // not a device command
        {"--all", "image", "upload", "back.s"},               // writes a file on the PC
        {"--writer", "line-1", "--writer", "GANG-1", "epv"},  // one writer twice
        {"--writer", "line-1", "--writer", "line-9", "epv"},  // not attached
        {"--all", "epv", "--serial", "3FF0:1:F5"},            // 16 numbers wrap past FF
        {"--writer", "line-1", "--writer", "line-2", "epv", "--serial", "3FF0:1:8:down"},
    };
    // Every case must be refused with exit 4, with no socket event and a non-empty text. The blank
    // check over both writers afterwards shows that no writer programmed anything.
    for (const auto& args : cases) {
        CliOutput run = Kestrin(args);
        EXPECT_EQ(run.exit, 4) << args[1] << " " << args.back() << ": " << run.out;
        EXPECT_TRUE(run.Events("socket").empty()) << run.out;
        EXPECT_FALSE(run.ResultText("text").empty()) << run.out;
    }
    // Nothing ran: the targets are still blank.
    EXPECT_EQ(Kestrin({"--all", "blank"}).exit, 0);
}

TEST_F(SeveralWritersTest, AFileIsStoredInEveryWriterInOneStep) {
    StartWriters(3);
    // The CRC that inspect reports is the value each writer must show after the single download.
    const std::string image = WriteImage("line.hex", 0x1000, 7);
    CliOutput inspect = Kestrin({"image", "inspect", image});
    ASSERT_EQ(inspect.exit, 0) << inspect.out;
    const std::string crc = inspect.ResultText("crc32");

    CliOutput download = Kestrin({"--all", "image", "download", image});
    ASSERT_EQ(download.exit, 0) << download.out << download.err;
    ASSERT_EQ(download.Result().at("writers").size(), 3u) << download.out;
    // A store involves no targets, so the result carries one entry per writer but no ok count.
    EXPECT_FALSE(download.Result().contains("ok")) << "no targets were involved";
    for (int i = 1; i <= 3; ++i) {
        CliOutput info = Kestrin({"--writer", "line-" + std::to_string(i), "info"});
        ASSERT_EQ(info.exit, 0) << info.out;
        const auto& stored = info.Events("info").at(0)->at("image");
        EXPECT_EQ(stored.at("name").get<std::string>(), "line.hex") << i;
        EXPECT_EQ(stored.at("crc").get<std::string>(), crc) << i;
    }

    // Deletes slot 1 only on line-1 and line-3. line-2 keeps it, which shows as its default_slot
    // staying non-null.
    CliOutput remove = Kestrin({"--writer", "line-1", "--writer", "line-3", "set", "delete", "1"});
    ASSERT_EQ(remove.exit, 0) << remove.out;
    for (const auto& [writer, hasSlot] :
         {std::pair{"line-1", false}, {"line-2", true}, {"line-3", false}}) {
        CliOutput info = Kestrin({"--writer", writer, "info"});
        EXPECT_EQ(info.Events("info").at(0)->at("default_slot").is_null(), !hasSlot) << writer;
    }
}

TEST_F(SeveralWritersTest, AStoreThatFailsOnOneWriterNamesIt) {
    // --drop-after 20 on the second writer breaks its link during the store. The download exits 3
    // with a summary naming GANG-2, while line-1 still holds the file.
    StartWriters(2, {{}, {"--drop-after", "20"}});
    const std::string image = WriteImage("line.hex", 0x2000, 3);
    // The person at the line reads which writer did not take the file.
    const ProcessResult run = CliWith("kestrin-cli", {"--all", "image", "download", image}, {});
    EXPECT_EQ(run.exitCode, 3) << run.out << run.err;
    EXPECT_NE(run.out.find("done on 1 of 2 writers; not done on GANG-2."), std::string::npos)
        << run.out << run.err;
    CliOutput info = Kestrin({"--writer", "line-1", "info"});
    EXPECT_EQ(info.Events("info").at(0)->at("image").at("name").get<std::string>(), "line.hex");
}

}  // namespace
}  // namespace e2e
