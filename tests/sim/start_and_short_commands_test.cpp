/*
 * Drives an in-process simulated writer through the host helper and checks each answer byte by
 * byte. The start exchange is one CMD_START followed by three CMD_NEXT pulls: identity,
 * information and closing. Other tests cover one-shot commands, the start-button flag and requests
 * the writer cannot use. Each test builds its own writer from WriterOptions, so no state passes
 * between tests. Status 30 answers both an unknown head and a pull with nothing left to give.
 */
#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace {

using simtest::Bytes;
using simtest::Host;

// The three frames pulled after the start request, kept in the order they arrive.
struct StartAnswer {
    sim::Frame identity;
    sim::Frame information;
    sim::Frame closing;
};

// The start request itself must answer {1}. Exactly three pulls are made here, so a fourth pull is
// left to the caller; the first test uses it to see status 30.
StartAnswer RunStart(Host& host) {
    auto first = host.Exchange(CMD_START);
    EXPECT_EQ(first.payload, (Bytes{1}));
    StartAnswer answer;
    answer.identity = host.Exchange(CMD_NEXT);
    answer.information = host.Exchange(CMD_NEXT);
    answer.closing = host.Exchange(CMD_NEXT);
    return answer;
}

// Four fitted sockets, one with its own version, one marked faulty, and a seed, so that every
// field of the gang information frame has a value that differs from its default.
TEST(StartExchange, GangInformationCarriesVersionsFaultsAndDefaultSlot) {
    sim::WriterOptions options;
    options.sockets = {1, 2, 3, 5};
    options.writerVersion = sim::FirmwareVersion{1, 3};
    options.socketVersions[2] = {2, 1};
    options.buildNumber = 0x0123;
    options.serial = "SIM0001";
    options.faults.faultySockets = {3};
    options.seed = simtest::ReadyWriterSeed();
    auto writer = simtest::MakeWriter(options);
    Host host(*writer);
    auto start = RunStart(host);

    // The identity payload is a fixed 512 bytes whose text ends at the first zero byte.
    ASSERT_EQ(start.identity.payload.size(), 512u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(start.identity.payload.data())),
              "Kestrin-01 GANG WRITER (simulated)");
    const Bytes& info = start.information.payload;
    // A 57-byte payload plus 3 header bytes and 2 CRC bytes gives the 62 bytes on the wire.
    ASSERT_EQ(info.size(), 57u) << "a 62-byte frame";
    EXPECT_EQ(info[0], 1);
    EXPECT_EQ(info[1], 4) << "fitted sockets";
    EXPECT_EQ(info[2], 1) << "default slot";
    EXPECT_EQ(Bytes(info.begin() + 3, info.begin() + 5), (Bytes{1, 3}));
    // Bytes 5 to 20 hold two bytes for each of sockets 1 to 8. Socket 2 reports its configured
    // 2.1, faulty socket 3 begins with 0xEE, and sockets 4 and 6 to 8, which are not fitted, hold
    // 0xFF pairs.
    EXPECT_EQ(Bytes(info.begin() + 5, info.begin() + 21),
              (Bytes{2, 5, 2, 1, 0xEE, 5, 0xFF, 0xFF, 2, 5, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(info.begin() + 21, info.begin() + 23), (Bytes{0x23, 0x01}))
        << "build number in host order";
    // From byte 23, each socket has two bytes holding the build number high byte first. Socket n
    // starts at 23 + 2(n-1), so socket 4 starts at byte 29.
    EXPECT_EQ(Bytes(info.begin() + 23, info.begin() + 27), (Bytes{0x01, 0x23, 0x01, 0x23}));
    EXPECT_EQ(Bytes(info.begin() + 29, info.begin() + 33), (Bytes{0, 0, 0x01, 0x23}))
        << "socket 4 unfitted, socket 5 fitted";
    // The serial is compared over exactly 7 bytes, so no terminator is required after it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&info[39]), 7), "SIM0001");
    EXPECT_EQ(start.closing.payload, (Bytes{1}));
    EXPECT_EQ(host.Exchange(CMD_NEXT).payload, (Bytes{30})) << "nothing more to pull";
}

TEST(StartExchange, EmptyWriterHasNoDefaultSlot) {
    auto writer = simtest::MakeWriter({});
    Host host(*writer);
    // A writer with no seed stores no settings, so the default slot byte is 0xFF. at() fails the
    // test if the payload is shorter than 3 bytes.
    EXPECT_EQ(RunStart(host).information.payload.at(2), 0xFF);
}

// The injected target fault makes the EPV on socket 1 end with code 44. This gives one NG result
// to count and one history entry to log.
TEST(StartExchange, SingleInformationCarriesTheLogCounters) {
    simtest::ManualClock clock;
    sim::WriterOptions options;
    options.variant = sim::Variant::Single;
    options.clock = clock.Function();
    options.seed = simtest::ReadyWriterSeed();
    options.faults.targets = {{1, CMD_EPV, 44, true}};
    auto writer = simtest::MakeWriter(options);
    Host host(*writer);
    host.Exchange(CMD_EPV);  // an NG result
    auto info = RunStart(host).information.payload;
    ASSERT_EQ(info.size(), 46u) << "a 51-byte frame";
    // The counter is eight bytes long, and its last byte is 1 for the single failed EPV.
    EXPECT_EQ(Bytes(info.begin() + 7, info.begin() + 15), (Bytes{0, 0, 0, 0, 0, 0, 0, 1}));

    auto log = host.Exchange(CMD_LOG_INFO).payload;
    ASSERT_EQ(log.size(), 62u);
    // The log payload begins with the two bytes 0 and 44, the injected code. After CMD_LOG_CLEAR,
    // all 62 bytes read zero.
    EXPECT_EQ(Bytes(log.begin(), log.begin() + 4), (Bytes{0, 44, 0, 0}));
    EXPECT_EQ(host.Exchange(CMD_LOG_CLEAR).payload, (Bytes{1}));
    EXPECT_EQ(host.Exchange(CMD_LOG_INFO).payload, Bytes(62, 0));
}

// The first byte of the build-number answer shows a pending start-button press. A press made while
// buttons are masked is still held, and it is reported after the mask is lifted.
TEST(ShortCommands, BuildNumberButtonMaskQuitAndStartButton) {
    sim::WriterOptions options;
    options.buildNumber = 77;
    auto writer = simtest::MakeWriter(options);
    Host host(*writer);
    EXPECT_EQ(host.Exchange(CMD_BUILD_NO).payload, (Bytes{0, 77}));
    EXPECT_EQ(host.Exchange(CMD_BUTTON_MASK, {1}).payload, (Bytes{1}));
    writer->PressStartButton();
    EXPECT_EQ(host.Exchange(CMD_BUILD_NO).payload, (Bytes{0, 77})) << "masked buttons";
    host.Exchange(CMD_BUTTON_MASK, {0});
    EXPECT_EQ(host.Exchange(CMD_BUILD_NO).payload, (Bytes{1, 77}));
    EXPECT_EQ(host.Exchange(CMD_BUILD_NO).payload, (Bytes{0, 77})) << "reported once";
    host.Send(simtest::Req(CMD_QUIT));
    // Idle is checked right after Send. A quit that queued any answer would leave bytes pending.
    EXPECT_TRUE(host.Idle()) << "quit has no answer";
}

TEST(ShortCommands, StoredChecksumRefusals) {
    auto writer = simtest::MakeWriter({});
    Host host(*writer);
    // On a writer with no seed, slot 1 answers 8 and the out-of-range slot 9 answers 6.
    EXPECT_EQ(host.Exchange(CMD_CHECKSUM, {1}).payload, (Bytes{8}));
    EXPECT_EQ(host.Exchange(CMD_CHECKSUM, {9}).payload, (Bytes{6}));
}

TEST(ShortCommands, UnknownAndDamagedRequests) {
    auto writer = simtest::MakeWriter({});
    Host host(*writer);
    EXPECT_EQ(host.Exchange(0x7E).payload, (Bytes{30}));
    Bytes damaged = simtest::Req(CMD_BLANK);
    // Flipping the low bit of the last byte spoils the CRC and leaves the head and length intact.
    damaged.back() ^= 1;
    host.Send(damaged);
    auto answer = host.ReadFrame();
    // A CRC error is reported as status 16, padded to the nine-byte answer a blank command
    // normally gets.
    EXPECT_EQ(answer.payload, (Bytes{16, 0, 0, 0, 0, 0, 0, 0, 0})) << "the command's own shape";
    // A length no request has: answered once, the rest of the input dropped.
    host.Send({0x22, 0x7F, 0xFF, 0x01, 0x02});
    // The 0x7FFF length is answered once with 30. The bytes after it are discarded rather than
    // read as a new request, which Idle and the next normal exchange confirm.
    EXPECT_EQ(host.ReadFrame().payload, (Bytes{30}));
    EXPECT_TRUE(host.Idle());
    EXPECT_EQ(host.Exchange(CMD_BUILD_NO).payload.size(), 2u) << "in step again";
}

}  // namespace
