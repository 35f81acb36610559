// Device commands on the gang writer: every command per socket, target failures on some
// sockets, the serial-number EPV, read-back and a link that drops.
#include <filesystem>

#include "cli_fixture.h"

namespace e2e {
namespace {

class DeviceTest : public CliTest {};

TEST_F(DeviceTest, EveryCommandReportsEachSocketWithItsResults) {
    SeedDemoWriter();
    StartWriter();
    CliOutput inspect = Kestrin({"image", "inspect", Path("seed.hex")});
    ASSERT_EQ(inspect.exit, 0);

    struct Step {
        const char* command;
        const char* field;  // a per-socket field the command adds
    };
    // In an order the targets can follow: fresh targets are blank.
    const Step steps[] = {
        {"blank", nullptr},
        {"erase", nullptr},
        {"program", nullptr},
        {"verify", nullptr},
        {"device-checksum", "checksum"},
        {"signature", "signature_match"},
        {"epv", nullptr},
        {"security", "security"},
    };
    for (const Step& step : steps) {
        CliOutput run = Kestrin({step.command});
        ASSERT_EQ(run.exit, 0) << step.command << ": " << run.out << run.err;
        const auto sockets = run.Sockets();
        ASSERT_EQ(sockets.size(), 8u) << step.command;
        for (const auto& [socket, event] : sockets) {
            EXPECT_EQ(event->at("result").get<std::string>(), "OK")
                << step.command << " " << socket;
            if (!step.field) continue;
            ASSERT_TRUE(event->contains(step.field)) << step.command;
            const auto& value = event->at(step.field);
            if (value.is_boolean()) {
                EXPECT_TRUE(value.get<bool>()) << step.command;
            }
        }
        EXPECT_EQ(run.ResultNumber("ok"), 8);
        if (std::string(step.command) == "device-checksum") {
            // The targets hold the image: their sum is the image's.
            EXPECT_EQ(sockets.at(1)->at("checksum").get<std::string>(),
                      inspect.ResultText("checksum"));
        }
    }
}

// Target failures are exit code 1 and stay with their sockets.
TEST_F(DeviceTest, ATargetFailureMarksOnlyItsSocket) {
    struct Case {
        std::vector<std::string> faults;
        std::vector<std::string> command;
        std::map<int64_t, int64_t> failing;  // socket -> target status
    };
    const Case cases[] = {
        {{"--target-fault", "3:43:any:answer"}, {"epv"}, {{3, 43}}},  // not seated
        {{"--target-fault", "5:40:0x25:poll"}, {"epv"}, {{5, 40}}},   // fails halfway
        {{"--target-fault", "2:44:any:answer", "--target-fault", "7:15:0x24:poll"},
         {"verify"},
         {{2, 44}, {7, 15}}},
    };
    int round = 0;
    for (const Case& c : cases) {
        const std::string state = "target-" + std::to_string(round++);
        SeedDemoWriter(state);
        daemons_.clear();
        StartWriter(WriterSpec().State(state).Extra(c.faults));
        if (c.command[0] == "verify") {
            ASSERT_EQ(Kestrin({"program"}).exit, 1);
        }
        CliOutput run = Kestrin(c.command);
        EXPECT_EQ(run.exit, 1) << run.out;
        EXPECT_EQ(run.ResultText("status"), "target-failed");
        const auto sockets = run.Sockets();
        ASSERT_EQ(sockets.size(), 8u);
        for (const auto& [socket, event] : sockets) {
            const bool failing = c.failing.count(socket) > 0;
            EXPECT_EQ(event->at("result").get<std::string>(), failing ? "NG" : "OK") << socket;
            if (failing) {
                EXPECT_EQ(event->at("code").get<int64_t>(), c.failing.at(socket));
                EXPECT_FALSE(event->at("text").get<std::string>().empty());
            }
        }
        EXPECT_EQ(run.ResultNumber("ng"), int64_t(c.failing.size()));
        ASSERT_EQ(run.Events("failure").size(), 1u);
        EXPECT_EQ(run.Events("failure")[0]->at("code").get<int64_t>(), c.failing.begin()->second);
    }
}

TEST_F(DeviceTest, OnlyTheChosenFittedSocketsAreFollowed) {
    SeedDemoWriter();
    StartWriter(WriterSpec().Extra({"--sockets", "1-4"}));
    CliOutput some = Kestrin({"epv", "--sockets", "2,4"});
    ASSERT_EQ(some.exit, 0) << some.out;
    EXPECT_EQ(some.Sockets().size(), 2u);
    EXPECT_EQ(some.ResultText("sockets"), "2,4");
    EXPECT_FALSE(some.Events("note").empty());  // the others run unreported

    CliOutput all = Kestrin({"blank"});
    EXPECT_EQ(all.Sockets().size(), 4u);
    EXPECT_EQ(all.ResultText("sockets"), "1-4");

    CliOutput absent = Kestrin({"epv", "--sockets", "3,6"});
    EXPECT_EQ(absent.exit, 4);
    EXPECT_NE(absent.ResultText("text").find("6"), std::string::npos);
}

// A writer without socket units has nothing to follow: reading refuses as the device commands
// do, instead of reporting success on no socket.
TEST_F(DeviceTest, AWriterWithoutFittedSocketsRefusesToReadOrRun) {
    SeedDemoWriter();
    StartWriter(WriterSpec().Extra({"--sockets", "none"}));
    const std::vector<std::string> commands[] = {
        {"blank"},
        {"read", "-o", Path("none.s")},
        {"read", "--sockets", "3", "-o", Path("none.s")},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.size() > 3 ? "read --sockets 3" : command[0]);
        CliOutput run = Kestrin(command);
        EXPECT_EQ(run.exit, 4) << run.out;
        EXPECT_EQ(run.ResultText("status"), "bad-input");
        EXPECT_NE(run.ResultText("text").find("no socket fitted"), std::string::npos)
            << run.ResultText("text");
        EXPECT_TRUE(run.Sockets().empty());
        EXPECT_EQ(run.Events("failure").size(), 1u);
    }
    for (const auto& entry : std::filesystem::directory_iterator(root_))
        EXPECT_FALSE(entry.path().filename().string().starts_with("none")) << entry.path();
}

TEST_F(DeviceTest, SerialNumberEpvCountsPerSocketAndTheTargetsHoldTheNumbers) {
    SeedDemoWriter();
    StartWriter();
    // Socket 3 carries into the second byte.
    CliOutput epv = Kestrin({"epv", "--serial", "3FF0:4:FE"});
    ASSERT_EQ(epv.exit, 0) << epv.out;
    const auto sockets = epv.Sockets();
    ASSERT_EQ(sockets.size(), 8u);
    EXPECT_EQ(sockets.at(1)->at("serial").get<std::string>(), "000000fe");
    EXPECT_EQ(sockets.at(3)->at("serial").get<std::string>(), "00000100");
    EXPECT_EQ(sockets.at(8)->at("serial").get<std::string>(), "00000105");
    EXPECT_EQ(epv.ResultText("next_serial"), "00000106");

    CliOutput read = Kestrin({"read", "--sockets", "2,3", "-o", Path("target.s")});
    ASSERT_EQ(read.exit, 0) << read.out;
    ASSERT_EQ(read.Sockets().size(), 2u);
    EXPECT_EQ(read.Sockets().at(3)->at("file").get<std::string>(), Path("target3.s"));
    for (const auto& [socket, value] : {std::pair{2, 0xFFu}, std::pair{3, 0x100u}}) {
        auto bytes = ReadSRecordFile(Path("target" + std::to_string(socket) + ".s"));
        ASSERT_EQ(bytes.size(), 0x4000u);
        // The number is stored little-endian at its address; the rest is the image.
        std::vector<uint8_t> expected = image_;
        for (int i = 0; i < 4; ++i) expected[0x3FF0 + i] = uint8_t(value >> (8 * i));
        EXPECT_EQ(bytes, expected) << "socket " << socket;
    }
}

// Values that would run past the end of their size and start again are refused before the
// writer is asked: the targets would repeat numbers earlier ones carry.
TEST_F(DeviceTest, SerialNumbersThatWouldWrapAreRefusedNamingTheSocket) {
    SeedDemoWriter();
    StartWriter();
    struct Case {
        const char* plan;
        const char* socket;  // the first that would wrap
        const char* value;   // what it would write
    };
    const Case cases[] = {
        {"3FF0:1:FD", "4", "00"},
        {"3FF0:1:2:down", "4", "ff"},
        {"3FF0:2:FFFA", "7", "0000"},
        {"3FF0:4:FFFFFFFF", "2", "00000000"},
        {"3FF0:8:3:down", "5", "ffffffffffffffff"},
    };
    for (const Case& c : cases) {
        CliOutput epv = Kestrin({"epv", "--serial", c.plan});
        EXPECT_EQ(epv.exit, 4) << c.plan << ": " << epv.out;
        EXPECT_TRUE(epv.Sockets().empty()) << c.plan;
        const std::string text = epv.ResultText("text");
        EXPECT_NE(text.find(std::string("Socket ") + c.socket + " would write " + c.value + ":"),
                  std::string::npos)
            << c.plan << ": " << text;
    }
    // Nothing was run: the targets are still blank.
    EXPECT_EQ(Kestrin({"blank"}).exit, 0);
}

TEST_F(DeviceTest, ReadBackWritesOneFilePerSocketHoldingTheTarget) {
    SeedDemoWriter();
    StartWriter();
    ASSERT_EQ(Kestrin({"epv"}).exit, 0);
    CliOutput read = Kestrin({"read", "--sockets", "1,8", "-o", Path("out.s")});
    ASSERT_EQ(read.exit, 0) << read.out;
    EXPECT_EQ(ReadSRecordFile(Path("out1.s")), image_);
    EXPECT_EQ(ReadSRecordFile(Path("out8.s")), image_);
}

// A target that fails in a read-back is told as a device command tells one: the sockets carry
// their codes, and one failure event, the first failing socket's, comes before the result.
TEST_F(DeviceTest, AFailingTargetInReadIsToldAsInTheDeviceCommands) {
    SeedDemoWriter();
    StartWriter(WriterSpec().Extra(
        {"--target-fault", "3:43:any:answer", "--target-fault", "5:16:any:answer"}));
    const std::vector<std::string> commands[] = {
        {"blank", "--sockets", "2-6"},
        {"read", "--sockets", "2-6", "-o", Path("t.s")},
    };
    std::vector<std::string> keys;  // the failure event's fields, the same for every command
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        CliOutput run = Kestrin(command);
        EXPECT_EQ(run.exit, 1) << run.out;
        const auto sockets = run.Sockets();
        ASSERT_EQ(sockets.size(), 5u);
        EXPECT_EQ(sockets.at(3)->at("code").get<int64_t>(), 43);
        EXPECT_EQ(sockets.at(5)->at("code").get<int64_t>(), 16);
        const auto failures = run.Events("failure");
        ASSERT_EQ(failures.size(), 1u) << run.out;
        const nlohmann::json& failure = *failures[0];
        EXPECT_EQ(failure.at("command").get<std::string>(), command[0]);
        EXPECT_EQ(failure.at("exit").get<int64_t>(), 1);
        EXPECT_EQ(failure.at("code").get<int64_t>(), 43);
        EXPECT_FALSE(failure.at("title").get<std::string>().empty());
        EXPECT_FALSE(failure.at("text").get<std::string>().empty());
        // After every socket, just before the result.
        ASSERT_GE(run.events.size(), 2u);
        EXPECT_EQ(run.events[run.events.size() - 2], failure);
        std::vector<std::string> names;
        for (const auto& item : failure.items()) names.push_back(item.key());
        if (keys.empty()) keys = names;
        EXPECT_EQ(names, keys);
    }
    EXPECT_EQ(keys.size(), 6u);  // event, command, exit, code, title, text
}

// A read that cannot finish says why in its result, and leaves no file it did not announce.
TEST_F(DeviceTest, AFailedReadCarriesItsCodeAndWritesNothingUnannounced) {
    SeedDemoWriter();
    // A folder where socket 2's file would go is found before any socket is read.
    std::filesystem::create_directory(Path("r2.s"));
    StartWriter();
    CliOutput blocked = Kestrin({"read", "--sockets", "1,2", "-o", Path("r.s")});
    EXPECT_EQ(blocked.exit, 4) << blocked.out;
    EXPECT_TRUE(blocked.Sockets().empty());
    EXPECT_NE(blocked.ResultText("text").find(Path("r2.s")), std::string::npos) << blocked.out;
    EXPECT_FALSE(std::filesystem::exists(Path("r1.s")));

    // The writer refuses the read-back: the result carries the writer's code and text.
    SeedDemoWriter("refusing");
    daemons_.clear();
    StartWriter(WriterSpec().State("refusing").Extra({"--writer-error", "0x26:28"}));
    CliOutput refused = Kestrin({"read", "--sockets", "1,3", "-o", Path("q.s")});
    EXPECT_EQ(refused.exit, 2) << refused.out;
    EXPECT_EQ(refused.ResultNumber("code"), 28) << refused.out;
    EXPECT_FALSE(refused.ResultText("text").empty()) << refused.out;
    EXPECT_FALSE(std::filesystem::exists(Path("q1.s")));
}

// The link drops after a number of request frames; the initialization of this writer takes 84,
// so these land in it, in the EPV's progress poll and in the middle of an image upload.
TEST_F(DeviceTest, ADroppedLinkIsExitCode3) {
    struct Case {
        const char* dropAfter;
        std::vector<std::string> command;
    };
    const Case cases[] = {
        {"20", {"info"}},
        {"87", {"epv"}},
        {"100", {"image", "upload", "dropped.s"}},
    };
    int round = 0;
    for (const Case& c : cases) {
        const std::string state = "dropped-" + std::to_string(round++);
        SeedDemoWriter(state);
        daemons_.clear();
        StartWriter(WriterSpec().State(state).Extra({"--drop-after", c.dropAfter}));
        std::vector<std::string> args = c.command;
        if (args.back() == "dropped.s") args.back() = Path("dropped.s");
        CliOutput run = Kestrin(args);
        EXPECT_EQ(run.exit, 3) << c.dropAfter << ": " << run.out;
        EXPECT_EQ(run.ResultText("status"), "link-failure");
        const int64_t code = run.ResultNumber("code");
        EXPECT_TRUE(code == 122 || code == 123 || code == 131 || code == 107) << code;
        EXPECT_TRUE(run.Sockets().empty());
        EXPECT_FALSE(std::filesystem::exists(Path("dropped.s")));
    }
}

TEST_F(DeviceTest, AWriterWithoutDefaultSettingRefusesDeviceCommands) {
    Seed({"--prm", Sample("family1.prs")});
    StartWriter();
    CliOutput epv = Kestrin({"epv"});
    EXPECT_EQ(epv.exit, 2) << epv.out;
    EXPECT_GT(epv.ResultNumber("code"), 0);
}

}  // namespace
}  // namespace e2e
