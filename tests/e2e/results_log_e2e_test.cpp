// The results log of --log FILE: one JSON line per target result, appended, and a log that
// cannot be written stopping the command before the writer is touched.
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_fixture.h"

namespace e2e {
namespace {

class ResultsLogTest : public CliTest {
  protected:
    // Every line of the log read by nlohmann-json (a line that is not JSON fails the test).
    std::vector<nlohmann::json> LogLines(const std::string& path) {
        std::vector<nlohmann::json> lines;
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            EXPECT_TRUE(nlohmann::json::accept(line)) << line;
            if (nlohmann::json::accept(line)) lines.push_back(nlohmann::json::parse(line));
        }
        return lines;
    }
};

TEST_F(ResultsLogTest, EachTargetResultIsOneLineAppendedToWhatTheLogHeld) {
    SeedDemoWriter();
    StartWriter(WriterSpec().Serial("LINE-GANG-7").Extra({"--target-fault", "3:43:any:answer"}));
    const std::string log = Path("line.log");
    { std::ofstream(log) << "{\"earlier\":true}\n"; }

    CliOutput info = Kestrin({"info"});
    ASSERT_EQ(info.exit, 0) << info.out;
    const auto& facts = *info.Events("info").at(0);
    const std::string crc = facts.at("image").at("crc").get<std::string>();
    const auto& setting = facts.at("slots").at(0).at("setting");  // slot 1, the default
    ASSERT_FALSE(setting.get<std::string>().empty());

    CliOutput epv = Kestrin({"--log", log, "epv", "--serial", "3FF0:4:10"});
    ASSERT_EQ(epv.exit, 1) << epv.out;
    CliOutput blank = Kestrin({"--log", log, "blank", "--sockets", "2"});
    ASSERT_EQ(blank.exit, 1) << blank.out;  // socket 2 now holds the image

    const auto lines = LogLines(log);
    ASSERT_EQ(lines.size(), 1u + 8u + 1u);
    EXPECT_EQ(lines[0], nlohmann::json::parse("{\"earlier\":true}"));
    for (unsigned socket = 1; socket <= 8; ++socket) {
        const auto& line = lines[socket];
        SCOPED_TRACE(line.dump());
        EXPECT_EQ(line.at("socket").get<unsigned>(), socket);
        EXPECT_EQ(line.at("writer").get<std::string>(), "LINE-GANG-7");
        EXPECT_EQ(line.at("command").get<std::string>(),
                  epv.Result().at("command").get<std::string>());
        EXPECT_EQ(line.at("result").get<std::string>(), socket == 3 ? "NG" : "OK");
        EXPECT_EQ(line.at("code").get<unsigned>(), socket == 3 ? 43u : 0u);
        EXPECT_EQ(line.at("image_crc").get<std::string>(), crc);
        EXPECT_EQ(line.at("setting"), setting);
        // The number the socket's event reported, the one the target now holds.
        EXPECT_EQ(line.at("serial"), epv.Sockets().at(socket)->at("serial"));
        // ISO 8601 in UTC.
        const std::string time = line.at("time").get<std::string>();
        EXPECT_EQ(time.size(), 24u);
        EXPECT_EQ(time.back(), 'Z');
    }
    const auto& last = lines.back();
    EXPECT_EQ(last.at("command").get<std::string>(), "blank");
    EXPECT_EQ(last.at("socket").get<unsigned>(), 2u);
    EXPECT_EQ(last.at("result").get<std::string>(), "NG");
    EXPECT_FALSE(last.contains("serial"));
}

// A read-back logs each socket it judged, as the device commands do, with the file the target
// went to; a target the writer could not read is NG with its status and no file.
TEST_F(ResultsLogTest, ReadLogsEachSocketWithItsFile) {
    SeedDemoWriter();
    StartWriter(WriterSpec().Serial("READ-GANG-2").Extra({"--target-fault", "3:43:0x26:answer"}));
    ASSERT_EQ(Kestrin({"epv"}).exit, 0);
    CliOutput info = Kestrin({"info"});
    ASSERT_EQ(info.exit, 0) << info.out;
    const auto& facts = *info.Events("info").at(0);
    const std::string crc = facts.at("image").at("crc").get<std::string>();
    const auto& setting = facts.at("slots").at(0).at("setting");

    const std::string log = Path("read.log");
    CliOutput read = Kestrin({"--log", log, "read", "--sockets", "1,3,8", "-o", Path("r.s")});
    ASSERT_EQ(read.exit, 1) << read.out;
    const auto lines = LogLines(log);
    ASSERT_EQ(lines.size(), 3u);
    const unsigned sockets[] = {1, 3, 8};
    for (unsigned n = 0; n < 3; ++n) {
        const auto& line = lines[n];
        SCOPED_TRACE(line.dump());
        const unsigned socket = sockets[n];
        EXPECT_EQ(line.at("socket").get<unsigned>(), socket);
        EXPECT_EQ(line.at("writer").get<std::string>(), "READ-GANG-2");
        EXPECT_EQ(line.at("command").get<std::string>(), "read");
        EXPECT_EQ(line.at("result").get<std::string>(), socket == 3 ? "NG" : "OK");
        EXPECT_EQ(line.at("code").get<unsigned>(), socket == 3 ? 43u : 0u);
        EXPECT_EQ(line.at("image_crc").get<std::string>(), crc);
        EXPECT_EQ(line.at("setting"), setting);
        EXPECT_EQ(line.at("time").get<std::string>().size(), 24u);
        EXPECT_FALSE(line.contains("serial"));
        if (socket == 3) {
            EXPECT_FALSE(line.contains("file"));
        } else {
            // The file the socket's event named, holding the target.
            EXPECT_EQ(line.at("file"), read.Sockets().at(socket)->at("file"));
            EXPECT_EQ(ReadSRecordFile(line.at("file").get<std::string>()), image_);
        }
    }

    // A read that the log refuses touches neither the writer nor the disk.
    for (const std::string& bad : {Path("missing/read.log"), root_}) {
        CliOutput refused = Kestrin({"--log", bad, "read", "-o", Path("q.s")});
        EXPECT_EQ(refused.exit, 4) << bad << ": " << refused.out;
        EXPECT_TRUE(refused.Sockets().empty()) << refused.out;
        EXPECT_NE(refused.ResultText("text").find(bad), std::string::npos) << refused.out;
        EXPECT_EQ(refused.ResultText("command"), "read") << refused.out;
    }
    EXPECT_FALSE(std::filesystem::exists(Path("q1.s")));
}

TEST_F(ResultsLogTest, ALogThatCannotBeOpenedStopsBeforeTheWriterIsTouched) {
    SeedDemoWriter();
    StartWriter();
    std::filesystem::create_directory(Path("folder"));
    for (const std::string& log : {Path("missing/line.log"), Path("folder")}) {
        CliOutput epv = Kestrin({"--log", log, "epv"});
        EXPECT_EQ(epv.exit, 4) << log << ": " << epv.out;
        EXPECT_TRUE(epv.Sockets().empty()) << log;
        EXPECT_NE(epv.ResultText("text").find(log), std::string::npos) << epv.out;
        EXPECT_EQ(epv.ResultText("command"), "epv") << epv.out;
    }
    // Nothing was programmed.
    EXPECT_EQ(Kestrin({"blank"}).exit, 0);
}

TEST_F(ResultsLogTest, AFifoWithoutAReaderIsRefusedInsteadOfWaitedFor) {
    SeedDemoWriter();
    StartWriter();
    const std::string fifo = Path("line.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing waits for a reader; the program must not hang there. It is
    // killed when it has not ended in time, which fails the exit code below.
    CliOutput epv = CliSignalled("kestrin-cli", {"--log", fifo, "epv"}, SIGKILL, "\"never\"");
    EXPECT_EQ(epv.exit, 4) << epv.out << epv.err;
    EXPECT_TRUE(epv.Sockets().empty()) << epv.out;
    EXPECT_NE(epv.ResultText("text").find(fifo), std::string::npos) << epv.out;
}

TEST_F(ResultsLogTest, TheSingleWriterLogsItsOneSocket) {
    Seed({"--prm", Sample("family1.prs"), "--set", "1", Sample("family1-single.set"), "--default",
          "1", "--image", "1", WriteImage("single.hex", 0x1000)});
    StartWriter(WriterSpec().Variant("single").Serial("ONE-9"));
    const std::string log = Path("single.log");
    CliOutput epv = Dovelin({"--log", log, "epv"});
    ASSERT_EQ(epv.exit, 0) << epv.out << epv.err;
    const auto lines = LogLines(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].at("writer").get<std::string>(), "ONE-9");
    EXPECT_EQ(lines[0].at("socket").get<unsigned>(), 1u);
    EXPECT_EQ(lines[0].at("result").get<std::string>(), "OK");
    EXPECT_TRUE(lines[0].at("image_crc").is_string()) << lines[0].dump();

    // Its read-back is logged too, with the chosen file as it stands.
    CliOutput read = Dovelin({"--log", log, "read", "-o", Path("one.s")});
    ASSERT_EQ(read.exit, 0) << read.out << read.err;
    const auto after = LogLines(log);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].at("command").get<std::string>(), "read");
    EXPECT_EQ(after[1].at("socket").get<unsigned>(), 1u);
    EXPECT_EQ(after[1].at("result").get<std::string>(), "OK");
    EXPECT_EQ(after[1].at("file").get<std::string>(), Path("one.s"));
    EXPECT_EQ(after[1].at("image_crc"), lines[0].at("image_crc"));
}

}  // namespace
}  // namespace e2e
