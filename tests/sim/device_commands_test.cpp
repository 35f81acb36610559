/*
 * Drives a simulated gang or single writer through its host interface. Each test checks a device
 * command's immediate answer, its per-socket progress polls, and the resulting target memory and
 * storage log. GangDevice builds the writer from a SettingRecipe, wraps it in a Host, and polls
 * with CMD_PROGRESS. Time moves only when a test calls clock.Advance, so every progress value
 * repeats exactly. A test must call Build or BuildSingle before it touches host or writer, and may
 * change recipe only before that call, because the default seed is made from it.
 */
#include <gtest/gtest.h>

#include "sim/checksums.h"
#include "sim_fixture.h"

namespace {

using namespace std::chrono_literals;
using simtest::Bytes;
using simtest::Host;

// Fields of a progress-poll payload, in the order ParsePoll reads them. signature is whatever
// follows the checksum and one discarded 16-bit field.
struct Poll {
    uint32_t count;
    bool finished;
    uint8_t command;
    uint8_t security;
    uint16_t status;
    uint16_t checksum;
    Bytes signature;
};

// Reads big-endian fields in sequence. Each field the payload is too short for becomes 0, so a
// one-byte error payload parses as a zeroed, unfinished poll instead of failing.
Poll ParsePoll(const sim::Frame& frame) {
    sim::ByteReader in(frame.payload);
    Poll poll{};
    poll.count = in.be32().value_or(0);
    poll.finished = in.u8().value_or(0) != 0;
    poll.command = in.u8().value_or(0);
    poll.security = in.u8().value_or(0);
    poll.status = in.be16().value_or(0);
    poll.checksum = in.be16().value_or(0);
    in.be16();
    auto rest = in.rest();
    poll.signature.assign(rest.begin(), rest.end());
    return poll;
}

class GangDevice : public ::testing::Test {
  protected:
    // Forces the gang variant and the manual clock, and seeds from recipe unless the test passed a
    // seed. It replaces any earlier writer and host, so one test may build several times.
    void Build(sim::WriterOptions options) {
        options.variant = sim::Variant::Gang;
        options.clock = clock.Function();
        if (!options.seed) options.seed = simtest::ReadyWriterSeed(recipe);
        writer = simtest::MakeWriter(options);
        ASSERT_TRUE(writer);
        host = std::make_unique<Host>(*writer);
    }
    // The poll request's only payload byte is the socket number, 1 to 8.
    Poll PollSocket(int socket) {
        return ParsePoll(host->Exchange(CMD_PROGRESS, {uint8_t(socket)}));
    }
    // Runs the clock on until the socket reports finished.
    Poll RunToEnd(int socket) {
        // At most 1000 polls 50 ms apart, 50 s of simulated time. If the socket never finishes, it
        // records a non-fatal failure and returns a zeroed Poll.
        for (int i = 0; i < 1000; ++i) {
            Poll poll = PollSocket(socket);
            if (poll.finished) return poll;
            clock.Advance(50ms);
        }
        ADD_FAILURE() << "socket " << socket << " never finished";
        return {};
    }

    simtest::SettingRecipe recipe;
    simtest::ManualClock clock;
    std::unique_ptr<sim::Writer> writer;
    std::unique_ptr<Host> host;
};

// An empty seed holds no default setting file. Each of the eight device commands then answers with
// a 9-byte payload whose first byte is 26, and starts nothing, so the writer has nothing further
// to send.
TEST_F(GangDevice, EveryDeviceCommandNeedsADefaultSettingFile) {
    sim::WriterOptions options;
    options.seed = sim::Seed{};
    Build(options);
    for (uint8_t code : {CMD_BLANK, CMD_ERASE, CMD_PROGRAM, CMD_VERIFY, CMD_EPV, CMD_SECURITY,
                         CMD_FLASH_CHECKSUM, CMD_SIGNATURE}) {
        auto answer = host->Exchange(code);
        ASSERT_EQ(answer.payload.size(), 9u) << int(code);
        EXPECT_EQ(answer.payload[0], 26) << int(code);
    }
    EXPECT_TRUE(host->Idle());
}

// Each case rebuilds the writer from its own seed. A missing image refuses program (8) but not
// blank check, while a missing parameter file refuses blank check too (5).
TEST_F(GangDevice, RefusalsTellWhatIsMissing) {
    struct Case {
        const char* what;
        sim::Seed seed;
        uint8_t command;
        uint8_t status;
    };
    auto noImage = simtest::ReadyWriterSeed();
    noImage.images.clear();
    auto noPrm = simtest::ReadyWriterSeed();
    noPrm.parameterFiles.clear();
    const Case cases[] = {
        {"program without image", noImage, CMD_PROGRAM, 8},
        {"blank check without image is fine", noImage, CMD_BLANK, 1},
        {"no parameter file for the setting", noPrm, CMD_BLANK, 5},
    };
    for (const auto& c : cases) {
        sim::WriterOptions options;
        options.seed = c.seed;
        Build(options);
        EXPECT_EQ(host->Exchange(c.command).payload.at(0), c.status) << c.what;
    }
}

TEST_F(GangDevice, EpvProgramsEveryFittedSocketFromTheImage) {
    sim::WriterOptions options;
    options.sockets = {1, 3};
    Build(options);
    auto answer = host->Exchange(CMD_EPV);
    // Byte 0 answers for the command, and bytes 1 to 8 for sockets 1 to 8. With sockets {1, 3}
    // fitted, only bytes 1 and 3 are 1, and unfitted sockets show 0.
    EXPECT_EQ(answer.payload, (Bytes{1, 1, 0, 1, 0, 0, 0, 0, 0}));
    for (int socket : {1, 3}) {
        Poll poll = RunToEnd(socket);
        EXPECT_EQ(poll.status, 6);
        EXPECT_EQ(poll.count, recipe.end - recipe.start) << "count reaches E - S";
        EXPECT_EQ(poll.command, CMD_EPV);
        // After EPV, the flash from address 0 through recipe.end must equal the pattern image of
        // end + 1 bytes.
        Bytes flash = writer->TargetIn(socket).Flash();
        EXPECT_EQ(Bytes(flash.begin(), flash.begin() + recipe.end + 1),
                  simtest::PatternImage(recipe.end + 1));
    }
    // Two fitted sockets finished, so the log must hold two ok entries.
    EXPECT_EQ(writer->StorageSnapshot().Log().ok, 2u);
    // A socket without a unit answers the poll with a time-out.
    EXPECT_EQ(PollSocket(2).status, 44);
}

TEST_F(GangDevice, ProgressAdvancesWithTheClockAndIsScaledBySpeed) {
    sim::WriterOptions options;
    options.speed = 4.0;
    Build(options);
    host->Exchange(CMD_ERASE);
    // Erase of 4 KiB: 200 ms + 0.5 ms per KiB = 202 ms at speed 1, 50.5 ms at speed 4.
    Poll start = PollSocket(1);
    EXPECT_FALSE(start.finished);
    EXPECT_EQ(start.count, 0u);
    // After 25 ms, about half of the 50.5 ms, the count lies strictly between 0 and recipe.end and
    // the status is still 0.
    clock.Advance(25ms);
    Poll middle = PollSocket(1);
    EXPECT_FALSE(middle.finished);
    EXPECT_GT(middle.count, 0u);
    EXPECT_LT(middle.count, recipe.end);
    EXPECT_EQ(middle.status, 0);
    // 25 + 26 = 51 ms passes 50.5 ms, so the erase is done and the count is 100 % of end - start.
    clock.Advance(26ms);
    Poll end = PollSocket(1);
    EXPECT_TRUE(end.finished);
    EXPECT_EQ(end.count * 100 / (recipe.end - recipe.start), 100u);
}

TEST_F(GangDevice, AnotherDeviceCommandWhileRunningIsRefusedWithBusy) {
    Build({});
    // While socket 1 still runs the EPV, another device command gets 28. Once RunToEnd has
    // finished the EPV, the same blank check is taken (1).
    host->Exchange(CMD_EPV);
    EXPECT_EQ(host->Exchange(CMD_BLANK).payload.at(0), 28);
    RunToEnd(1);
    EXPECT_EQ(host->Exchange(CMD_BLANK).payload.at(0), 1);
}

TEST_F(GangDevice, TheModelDecidesEachSocketsOutcome) {
    Build({});
    // Socket 2 holds a programmed device: blank check fails there, socket 1 is blank.
    sim::Target programmed;
    // Writing 0x00 at offset 0x100 makes socket 2 not blank, and it sits early enough that the
    // failing count stays below a quarter of recipe.end.
    programmed.Range(0, recipe.end)[0x100] = 0x00;
    writer->LoadTarget(2, programmed);
    host->Exchange(CMD_BLANK);
    EXPECT_EQ(RunToEnd(1).status, 6);
    Poll notBlank = RunToEnd(2);
    EXPECT_EQ(notBlank.status, 40);
    EXPECT_LT(notBlank.count, recipe.end / 4) << "fails where the written byte is";

    // Verify without programming: every socket mismatches.
    host->Exchange(CMD_VERIFY);
    // Socket 1 passed blank check but was never programmed, so verify against the image finds a
    // mismatch (15).
    EXPECT_EQ(RunToEnd(1).status, 15);

    // Program over a written byte cannot set bits: write error.
    host->Exchange(CMD_PROGRAM);
    EXPECT_EQ(RunToEnd(1).status, 6);
    EXPECT_EQ(RunToEnd(2).status, 10);
    // Only socket 2's failure is logged as ng, and the history holds its status 10.
    EXPECT_EQ(writer->StorageSnapshot().Log().ng, 1u);
    EXPECT_EQ(writer->StorageSnapshot().Log().history, (std::vector<uint16_t>{10}));
}

TEST_F(GangDevice, InjectedTargetCodesArriveInTheAnswerOrThePoll) {
    sim::WriterOptions options;
    // The entry fields are socket, command (0 for any), code, and whether the code is told in the
    // answer.
    options.faults.targets = {
        {3, 0, 43, true},           // not seated, told by the answer
        {4, CMD_EPV, 44, false},    // time-out, told by the poll
        {5, CMD_BLANK, 40, false},  // only for another command
    };
    Build(options);
    auto answer = host->Exchange(CMD_EPV);
    // Socket 3's 43 replaces its byte in the immediate answer. Socket 4 still starts, and its 44
    // arrives only in a poll after some progress. Socket 5's fault is for blank check, so its EPV
    // ends normally (6).
    EXPECT_EQ(answer.payload, (Bytes{1, 1, 1, 43, 1, 1, 1, 1, 1}));
    Poll timeout = RunToEnd(4);
    EXPECT_EQ(timeout.status, 44);
    EXPECT_GT(timeout.count, 0u);
    EXPECT_LT(timeout.count, recipe.end);
    EXPECT_EQ(RunToEnd(5).status, 6);
}

TEST_F(GangDevice, ChecksumSignatureAndSecurityResults) {
    recipe.signatureCode = 3;
    recipe.securityByte = 0xFE;  // family 1: chip erase disabled
    Build({});
    host->Exchange(CMD_PROGRAM);
    RunToEnd(1);

    host->Exchange(CMD_FLASH_CHECKSUM);
    Poll checksum = RunToEnd(1);
    Bytes image = simtest::PatternImage(recipe.end + 1);
    // The device checksum is NegatedSum16 over the whole programmed image of end + 1 bytes.
    EXPECT_EQ(checksum.checksum, sim::NegatedSum16(image));
    EXPECT_EQ(checksum.signature, Bytes(27, 0)) << "signature only for the signature command";
    // The stored image's checksum matches the programmed device.
    auto stored = host->Exchange(CMD_CHECKSUM, {1});
    ASSERT_EQ(stored.payload.size(), 2u);
    EXPECT_EQ(uint16_t(stored.payload[0] << 8 | stored.payload[1]), checksum.checksum);

    host->Exchange(CMD_SIGNATURE);
    Poll signature = RunToEnd(1);
    // The gang signature is 27 bytes, and here the device answers 0xA0 + i at each position i.
    ASSERT_EQ(signature.signature.size(), 27u);
    EXPECT_EQ(signature.signature[0], 0xA0);
    EXPECT_EQ(signature.signature[26], 0xA0 + 26);

    host->Exchange(CMD_SECURITY);
    // The security command ends with security result 6 and sets chipErase protection in socket 1.
    // The erase that follows must then fail.
    EXPECT_EQ(RunToEnd(1).security, 6);
    EXPECT_TRUE(writer->TargetIn(1).protection.chipErase);
    host->Exchange(CMD_ERASE);
    EXPECT_EQ(RunToEnd(1).status, 16) << "erase prohibited by the security flag";
}

TEST_F(GangDevice, SerialNumberEpvWritesEachSocketsValue) {
    Build({});
    sim::ByteWriter payload;
    // The set-up holds a big-endian address 0x800 and length 4. Then, for each of the eight
    // sockets, it holds two big-endian words: 0, and the value 0x12345600 + socket index.
    payload.be32(0x0800).u8(4);
    for (uint32_t socket = 0; socket < 8; ++socket) payload.be32(0).be32(0x12345600 + socket);
    auto answer = host->Exchange(CMD_EXP_EPV, payload.take());
    EXPECT_EQ(answer.payload, (Bytes{1, 1, 1, 1, 1, 1, 1, 1, 1}));
    for (int socket : {1, 8}) {
        EXPECT_EQ(RunToEnd(socket).status, 6);
        Bytes flash = writer->TargetIn(socket).Flash();
        // The value lands little-endian. For socket 8, the word 0x12345607 becomes 07 56 34 12 at
        // 0x800 to 0x803, and byte 0x804 keeps the pattern image.
        EXPECT_EQ(Bytes(flash.begin() + 0x800, flash.begin() + 0x804),
                  (Bytes{uint8_t(socket - 1), 0x56, 0x34, 0x12}));
        EXPECT_EQ(flash[0x804], simtest::PatternImage(0x805)[0x804]);
    }

    sim::ByteWriter outside;
    // Address recipe.end - 1 with length 4 runs past the range end, so socket 1's byte reports 5.
    // The 64 zero bytes fill the eight per-socket word pairs.
    outside.be32(recipe.end - 1).u8(4).fill(0, 64);
    EXPECT_EQ(host->Exchange(CMD_EXP_EPV, outside.take()).payload.at(1), 5);
    EXPECT_EQ(host->Exchange(CMD_EXP_EPV, {0, 0}).payload.at(0), 30) << "short set-up";
}

TEST_F(GangDevice, BadRangeInTheSettingIsReportedPerSocket) {
    // With start after end, every socket reports 36 in the answer while the overall byte stays 1.
    recipe.start = 0x2000;
    recipe.end = 0x1000;
    Build({});
    auto answer = host->Exchange(CMD_BLANK);
    EXPECT_EQ(answer.payload, (Bytes{1, 36, 36, 36, 36, 36, 36, 36, 36}));
}

TEST_F(GangDevice, ProgressPollOfAnUnknownSocketIsAnErrorItem) {
    Build({});
    // Socket 9, and a poll without any socket byte, both get the one-byte error item 30.
    EXPECT_EQ(host->Exchange(CMD_PROGRESS, {9}).payload, (Bytes{30}));
    EXPECT_EQ(host->Exchange(CMD_PROGRESS).payload, (Bytes{30}));
}

TEST_F(GangDevice, CommandOptionsShapeTheEpv) {
    recipe.commandOptions = 0x01 | 0x04;  // blank check before erase, security after program
    recipe.securityByte = 0xFB;           // family 1: program disabled afterwards
    Build({});
    sim::Target written;
    written.Range(0, recipe.end)[7] = 0x00;
    // Socket 2 starts with a written byte at 7, yet it still ends at 6 and holds the image's byte
    // at 7 afterwards.
    writer->LoadTarget(2, written);
    host->Exchange(CMD_EPV);
    Poll blank = RunToEnd(1);
    Poll erased = RunToEnd(2);
    EXPECT_EQ(blank.status, 6);
    EXPECT_EQ(erased.status, 6) << "a written device is erased first";
    EXPECT_EQ(blank.security, 6);
    EXPECT_TRUE(writer->TargetIn(2).protection.program);
    EXPECT_EQ(writer->TargetIn(2).Flash()[7], simtest::PatternImage(8)[7]);
    // The program protection set by the security step makes a later program on socket 1 fail with
    // 16.
    host->Exchange(CMD_PROGRAM);
    EXPECT_EQ(RunToEnd(1).status, 16);
}

TEST_F(GangDevice, ImageDataBeyondTheRangeDoesNotFitTheTarget) {
    auto seed = simtest::ReadyWriterSeed(recipe);
    // The stored image has end + 513 bytes, last address end + 512, and so reaches past the
    // setting's range. Program then gives 34.
    seed.images[1] = sim::MakeStoredImage("big.hex", simtest::PatternImage(recipe.end + 513),
                                          recipe.end + 512, "20240101000000");
    sim::WriterOptions options;
    options.seed = seed;
    Build(options);
    host->Exchange(CMD_PROGRAM);
    EXPECT_EQ(RunToEnd(1).status, 34);
}

class SingleDevice : public GangDevice {
  protected:
    // The same steps as Build, but for the single variant.
    void BuildSingle(sim::WriterOptions options) {
        options.variant = sim::Variant::Single;
        options.clock = clock.Function();
        if (!options.seed) options.seed = simtest::ReadyWriterSeed(recipe);
        writer = simtest::MakeWriter(options);
        ASSERT_TRUE(writer);
        host = std::make_unique<Host>(*writer);
    }
    // Sends the bare one-byte CMD_PROGRESS that the single variant takes, without length or CRC,
    // then reads one answer frame.
    Poll PollSingle() {
        host->Send({CMD_PROGRESS});
        return ParsePoll(host->ReadFrame());
    }
};

TEST_F(SingleDevice, AnswersWithAStatusFrameAndABarePoll) {
    BuildSingle({});
    auto answer = host->Exchange(CMD_EPV);
    // The single writer answers a device command with one status byte, and its poll carries a
    // 17-byte signature instead of the gang's 27.
    EXPECT_EQ(answer.payload, (Bytes{1}));
    Poll poll{};
    for (int i = 0; i < 1000 && !(poll = PollSingle()).finished; ++i) clock.Advance(50ms);
    EXPECT_EQ(poll.status, 6);
    EXPECT_EQ(poll.signature.size(), 17u);
    EXPECT_EQ(host->Exchange(CMD_BUTTON_MASK, {1}).payload, (Bytes{30})) << "gang only";
}

TEST_F(SingleDevice, AnAnswerTimeTargetCodeComesWithTheFirstPoll) {
    sim::WriterOptions options;
    // An answer-time fault on the single variant leaves the one-byte answer unchanged. The code
    // shows up in the first poll, which already reports finished.
    options.faults.targets = {{1, 0, 43, true}};
    BuildSingle(options);
    EXPECT_EQ(host->Exchange(CMD_BLANK).payload, (Bytes{1}));
    Poll poll = PollSingle();
    EXPECT_TRUE(poll.finished);
    EXPECT_EQ(poll.status, 43);
}

}  // namespace
