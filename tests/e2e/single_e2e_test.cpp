// The single writer through dovelin-cli: its one socket, its serial-number EPV, its log.
#include "cli_fixture.h"

namespace e2e {
namespace {

class SingleWriterTest : public CliTest {
  protected:
    void SetUp() override {
        CliTest::SetUp();
        // The image must exist on disk before Seed runs, which stores it in slot 1 through
        // "--image 1" together with the single-writer setting in slot 1 as the default. Later
        // tests compare read-back data with image_.
        const std::string image = WriteImage("single.hex", 0xF000);
        Seed({"--prm", Sample("family1.prs"), "--set", "1", Sample("family1-single.set"),
              "--default", "1", "--image", "1", image});
    }
};

// The single writer reports exactly one socket. Naming socket 2 is refused as unusable input with
// exit 4, not passed to the writer.
TEST_F(SingleWriterTest, RunsItsOneSocketAndReadsItBack) {
    StartWriter(WriterSpec().Variant("single"));
    CliOutput epv = Dovelin({"epv"});
    ASSERT_EQ(epv.exit, 0) << epv.out;
    ASSERT_EQ(epv.Sockets().size(), 1u);
    EXPECT_EQ(Dovelin({"epv", "--sockets", "2"}).exit, 4);

    // read writes socket 1's contents to the given path. The socket's "file" field must name that
    // path, and the S-records in it must equal the seeded image.
    CliOutput read = Dovelin({"read", "-o", Path("one.s")});
    ASSERT_EQ(read.exit, 0) << read.out;
    EXPECT_EQ(read.Sockets().at(1)->at("file").get<std::string>(), Path("one.s"));
    EXPECT_EQ(ReadSRecordFile(Path("one.s")), image_);
}

// The serial argument is given as address, size in bytes, start value and an optional "down". With
// size 2 and start FFFF, the value written is "ffff" and the next one wraps to "0000" within 16
// bits. With size 1 counting down from 0, the next one wraps to "ff".
TEST_F(SingleWriterTest, SerialNumbersCountWithinTheirSize) {
    StartWriter(WriterSpec().Variant("single"));
    CliOutput serial = Dovelin({"epv", "--serial", "EF00:2:FFFF"});
    ASSERT_EQ(serial.exit, 0) << serial.out;
    EXPECT_EQ(serial.Sockets().at(1)->at("serial").get<std::string>(), "ffff");
    EXPECT_EQ(serial.ResultText("next_serial"), "0000");
    CliOutput down = Dovelin({"epv", "--serial", "EF00:1:0:down"});
    EXPECT_EQ(down.ResultText("next_serial"), "ff");
    EXPECT_EQ(Dovelin({"epv", "--serial", "EF00:8:1"}).exit, 4);  // sizes 1, 2 and 4 only
    // A start value that is no number names the sizes this writer takes, without 8.
    CliOutput notHex = Dovelin({"epv", "--serial", "EF00:2:G"});
    // A start value that is not hex is still refused with exit 4, and the text lists "1/2/4 " as
    // the sizes this writer takes.
    EXPECT_EQ(notHex.exit, 4);
    EXPECT_NE(notHex.ResultText("text").find("1/2/4 "), std::string::npos) << notHex.out;
    EXPECT_EQ(Dovelin({"epv", "--serial", "EFFF:2:1"}).exit, 4);  // ends past the range
}

TEST_F(SingleWriterTest, TheLogCountsOkAndNgAndIsCleared) {
    // The injected target fault makes socket 1 answer code 43, so EPV ends with exit 1 and that
    // code on the socket.
    StartWriter(WriterSpec().Variant("single").Extra({"--target-fault", "1:43:any:poll"}));
    CliOutput ng = Dovelin({"epv"});
    EXPECT_EQ(ng.exit, 1) << ng.out;
    EXPECT_EQ(ng.Sockets().at(1)->at("code").get<int64_t>(), 43);

    // The log then holds one NG, with EPV as its operation and a history of exactly one entry
    // carrying code 43.
    CliOutput log = Dovelin({"log", "show"});
    ASSERT_EQ(log.exit, 0) << log.out;
    const auto& facts = *log.Events("log").at(0);
    EXPECT_EQ(facts.at("ng_count").get<int64_t>(), 1);
    EXPECT_EQ(facts.at("operation").get<std::string>(), "EPV");
    ASSERT_EQ(facts.at("ng_history").size(), 1u);
    EXPECT_EQ(facts.at("ng_history")[0].at("code").get<int64_t>(), 43);

    // After "log clear" the NG count reads 0 again.
    EXPECT_EQ(Dovelin({"log", "clear"}).exit, 0);
    log = Dovelin({"log", "show"});
    EXPECT_EQ(log.Events("log").at(0)->at("ng_count").get<int64_t>(), 0);
    EXPECT_EQ(Kestrin({"log", "show"}).exit, 4);  // the gang writer keeps no such log
}

// The stored image, its checksum and the slot 1 setting come back unchanged.
TEST_F(SingleWriterTest, ItsFilesAndTargetResultsComeBack) {
    StartWriter(WriterSpec().Variant("single"));
    CliOutput inspect = Dovelin({"image", "inspect", Path("single.hex")});
    ASSERT_EQ(inspect.exit, 0);
    CliOutput sums = Dovelin({"checksum"});
    ASSERT_EQ(sums.exit, 0) << sums.out;
    // The writer's checksum of the stored image must equal the checksum that inspect computes from
    // the file.
    EXPECT_EQ(sums.ResultText("checksum"), inspect.ResultText("checksum"));
    ASSERT_EQ(Dovelin({"image", "upload", Path("back.s")}).exit, 0);
    EXPECT_EQ(ReadSRecordFile(Path("back.s")), image_);
    ASSERT_EQ(Dovelin({"set", "fetch", "1", "-o", Path("back.set")}).exit, 0);
    EXPECT_EQ(ReadBinaryFile(Path("back.set")), ReadBinaryFile(Sample("family1-single.set")));

    // EPV runs first, so the three commands below read a target that holds the image.
    ASSERT_EQ(Dovelin({"epv"}).exit, 0);
    struct Step {
        const char* command;
        const char* field;
    };
    // Each step pairs a command with the socket field it must report. A boolean field must be
    // true; any other field is read as a string that must equal the image checksum from inspect.
    for (const Step& step : {Step{"device-checksum", "checksum"},
                             Step{"signature", "signature_match"}, Step{"security", "security"}}) {
        CliOutput run = Dovelin({step.command});
        ASSERT_EQ(run.exit, 0) << step.command << ": " << run.out;
        const auto& socket = *run.Sockets().at(1);
        ASSERT_TRUE(socket.contains(step.field)) << step.command;
        const auto& value = socket.at(step.field);
        if (value.is_boolean()) {
            EXPECT_TRUE(value.get<bool>()) << step.command;
        } else {
            EXPECT_EQ(value.get<std::string>(), inspect.ResultText("checksum"));
        }
    }
}

// In a freshly seeded state, info shows one socket, the stored image's file name and an OK count
// of 0.
TEST_F(SingleWriterTest, InfoShowsTheStoredFilesAndCounts) {
    StartWriter(WriterSpec().Variant("single"));
    CliOutput info = Dovelin({"info"});
    ASSERT_EQ(info.exit, 0) << info.out;
    const auto& facts = *info.Events("info").at(0);
    EXPECT_EQ(facts.at("sockets").size(), 1u);
    EXPECT_EQ(facts.at("image").at("name").get<std::string>(), "single.hex");
    EXPECT_EQ(facts.at("ok_count").get<int64_t>(), 0);
}

}  // namespace
}  // namespace e2e
