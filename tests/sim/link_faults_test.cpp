/*
 * Checks injected faults of the simulated writer. Writer faults turn a command's answer into an
 * error code, either a set number of times or at a given frame of a pull. Link faults swallow or
 * cut an answer, or drop the link after a count of frames until Reconnect. Each test builds a
 * writer from WriterOptions.faults and talks to it through a Host.
 */
#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace {

using simtest::Bytes;
using simtest::Host;

TEST(WriterFaults, NandErrorsRefuseTheCommandTheGivenNumberOfTimes) {
    sim::WriterOptions options;
    options.seed = simtest::ReadyWriterSeed();
    // Writer fault fields are command, code, frame and times. times 1 fires once, and -1 fires on
    // every matching request.
    options.faults.writer = {{CMD_START, 34, 0, 1}, {CMD_EPV, 255, 0, -1}};
    auto writer = simtest::MakeWriter(options);
    Host host(*writer);
    EXPECT_EQ(host.Exchange(CMD_START).payload, (Bytes{34}));
    EXPECT_EQ(host.Exchange(CMD_START).payload, (Bytes{1})) << "only once";
    EXPECT_EQ(host.Exchange(CMD_EPV).payload.at(0), 255);
    EXPECT_EQ(host.Exchange(CMD_EPV).payload.at(0), 255) << "every time";
}

TEST(WriterFaults, AnErrorItemInsideAPull) {
    sim::WriterOptions options;
    // With frame 2, the first CMD_NEXT after START still brings 512 bytes, and the second brings
    // the one-byte item 35. After that the pull is over, and the next CMD_NEXT answers 30.
    options.faults.writer = {{CMD_START, 35, 2}};
    auto writer = simtest::MakeWriter(options);
    Host host(*writer);
    host.Exchange(CMD_START);
    EXPECT_EQ(host.Exchange(CMD_NEXT).payload.size(), 512u);
    EXPECT_EQ(host.Exchange(CMD_NEXT).payload, (Bytes{35})) << "length 1: an error item";
    EXPECT_EQ(host.Exchange(CMD_NEXT).payload, (Bytes{30})) << "the pull ended";
}

TEST(LinkFaults, SilentAndShortAnswers) {
    sim::WriterOptions options;
    // Each entry is a command and a count. One build-number request goes unanswered, and one
    // default-get answer arrives with only 4 of its 6 bytes.
    options.faults.silent = {{CMD_BUILD_NO, 1}};
    options.faults.shortened = {{CMD_SET_DEFAULT_GET, 1}};
    auto writer = simtest::MakeWriter(options);
    Host host(*writer);
    host.Send(simtest::Req(CMD_BUILD_NO));
    EXPECT_TRUE(host.Idle());
    EXPECT_EQ(host.Exchange(CMD_BUILD_NO).payload.size(), 2u) << "the next one is answered";
    host.Send(simtest::Req(CMD_SET_DEFAULT_GET));
    EXPECT_EQ(host.Read(6).size(), 4u);
}

TEST(LinkFaults, DroppedLinkAfterNFramesUntilReconnect) {
    sim::WriterOptions options;
    // The second frame is still answered, and then the link drops. Requests get nothing until
    // Reconnect, after which this fault does not fire again.
    options.faults.dropAfterFrames = 2;
    auto writer = simtest::MakeWriter(options);
    Host host(*writer);
    host.Exchange(CMD_BUILD_NO);
    EXPECT_FALSE(writer->Dropped());
    auto answer = host.Exchange(CMD_BUILD_NO);
    EXPECT_EQ(answer.payload.size(), 2u) << "the N-th frame is still answered";
    EXPECT_TRUE(writer->Dropped());
    host.Send(simtest::Req(CMD_BUILD_NO));
    EXPECT_TRUE(host.Idle());
    Bytes nothing(7);
    // ToHost returns 0 bytes on a dropped link.
    EXPECT_EQ(writer->ToHost(nothing, std::chrono::milliseconds(10000)), 0u)
        << "a dropped link does not make the reader wait";
    writer->Reconnect();
    EXPECT_FALSE(writer->Dropped());
    EXPECT_EQ(host.Exchange(CMD_BUILD_NO).payload.size(), 2u) << "one drop per fault";
}

}  // namespace
