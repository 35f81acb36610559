// Firmware update, read-back and the log operations against a scripted writer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "devctl/variant.h"
#include "image_test_support.h"
#include "step_runner.h"

namespace {

using namespace qeltest;

// The tags go into DstSts before a run, and the tests read them back from the records' DstCmd and
// DstSts.
constexpr uint32_t kFirmwareTag = 27;
constexpr uint32_t kReadTag = 34;

// The two writer variants start the firmware update from different sequence states.
uint32_t FirmwareState() {
    return qel::kGang ? QelSEQ_FIRMUPDATE : QelSEQ_SBUTTONINFO;
}

// target goes into the session's FirmwareTarget, request is the first frame expected on the link,
// and answerSize picks the answer shape FirmwareAnswer builds.
struct FirmwareTarget {
    uint32_t target;
    uint8_t request;
    size_t answerSize;
};

// The gang writer's own firmware and its socket units' firmware; the single writer has only its
// own, whatever the field says.
std::vector<FirmwareTarget> Targets() {
    // The single writer uses target 2 yet still expects CMD_FIRM_UPDATE.
    if (qel::kGang) return {{1, CMD_FIRM_UPDATE, 6}, {2, CMD_SOCKET_FIRM_UPDATE, 14}};
    return {{2, CMD_FIRM_UPDATE, 6}};
}

Bytes FirmwareAnswer(const FirmwareTarget& t, uint8_t status) {
    // A 14-byte answer is the status followed by eight bytes of 1; any other size is the plain
    // status.
    return t.answerSize == 14 ? Status(status, Bytes(8, 1)) : Status(status);
}

class Firmware : public ::testing::Test {
  protected:
    // The image is held in the fixture so the pointer stored in the session stays valid for the
    // whole run.
    void Load(StepRunner& runner, size_t length, uint32_t target) {
        image = Pattern(length, 0x5A);
        SessionBlock& s = runner.session();
        s.FirmwareImage = image.data();
        s.FirmwareLength = uint32_t(length);
        s.FirmwareTarget = target;
        s.DstSts = kFirmwareTag;
    }
    // A block is the 512-byte slice at index*512, clamped to the image and padded with 0xFF: for a
    // 1100-byte image, block 2 holds bytes 1024..1099 and then 436 bytes of 0xFF.
    Bytes Block(size_t index) {
        Bytes block(image.begin() + std::min(image.size(), index * 512),
                    image.begin() + std::min(image.size(), (index + 1) * 512));
        block.resize(512, 0xFF);
        return block;
    }
    Bytes image;
};

TEST_F(Firmware, HundredTwentyEightBlocksReportEveryThirteenthAndOnceMoreAtTheEnd) {
    for (const FirmwareTarget& t : Targets()) {
        SCOPED_TRACE(t.target);
        StepRunner runner;
        Load(runner, 128 * 512, t.target);
        // 130 answers cover the request, the 128 blocks and the end frame.
        for (int i = 0; i < 128 + 2; ++i) runner.port().Reply(FirmwareAnswer(t, 1));
        EXPECT_EQ(runner.Run(FirmwareState()), 0u);

        const auto writes = runner.port().Writes();
        ASSERT_EQ(writes.size(), 130u);
        EXPECT_EQ(writes.front(), Request(t.request));
        EXPECT_EQ(writes[1], Frame(CMD_DATA_FIRMWARE, Block(0)));
        EXPECT_EQ(writes[128], Frame(CMD_DATA_FIRMWARE, Block(127)));
        EXPECT_EQ(writes.back(), Request(CMD_END));

        auto records = runner.Records();
        // The values are nine tenths from the blocks, 99 for the last step, then 100 on the
        // completion record and 100 on the closing record.
        const std::vector<uint32_t> values{10, 20, 30, 40, 50, 60, 70, 80, 90, 99, 100, 100};
        EXPECT_EQ(Values(records), values);
        ASSERT_EQ(records.size(), values.size());
        EXPECT_EQ(Title(records[0]), "Firmware Update ...");
        EXPECT_EQ(Text(records[8]), "Firmware Update Command ...90 %");
        // Record 9 carries value 99 while its text reads 100 %.
        EXPECT_EQ(Text(records[9]), "Firmware Update Command ...100 %");
        EXPECT_EQ(Title(records[10]), "Firmware Update Completion");
        EXPECT_EQ(Text(records[11]), "Firmware Update Command Completion");
        // The completion record is marked Final and the closing record after it is not.
        EXPECT_EQ(records[10].Final, 1u);
        EXPECT_EQ(records[11].Final, 0u);
        for (const ProgressRecord& r : records) EXPECT_EQ(r.Seq, FirmwareState());
    }
}

TEST_F(Firmware, ShortImagesSendEveryBlockWithTheLastPadded) {
    StepRunner runner;
    const FirmwareTarget t = Targets().front();
    // 1100 bytes make three blocks, so five answers cover the request, three blocks and the end
    // frame.
    Load(runner, 1100, t.target);  // three blocks
    for (int i = 0; i < 5; ++i) runner.port().Reply(FirmwareAnswer(t, 1));
    runner.Run(FirmwareState());
    const auto writes = runner.port().Writes();
    ASSERT_EQ(writes.size(), 5u);
    EXPECT_EQ(writes[3], Frame(CMD_DATA_FIRMWARE, Block(2)));
    // Offset 76 is the first byte after the image's last data byte, so it must be padding.
    EXPECT_EQ(Block(2)[1100 - 1024], 0xFF);
    // With three blocks every block is a step: 10, 20, 30, then 99 for the last step and 100 twice
    // for the completion records.
    const std::vector<uint32_t> values{10, 20, 30, 99, 100, 100};
    EXPECT_EQ(Values(runner.Records()), values);
}

TEST_F(Firmware, RefusalsLinkFailuresAndWrongAnswersEndWithAFailureRecord) {
    struct Case {
        const char* what;
        size_t answered;  // accepted answers before the outcome
        int outcome;      // writer status, or 0: no answer, -1: the write fails, -2: six bytes
        uint32_t err;
    };
    std::vector<Case> cases = {
        {"request refused", 0, 15, 15},
        {"block refused", 3, 15, 15},
        {"end refused", 5, 15, 15},
        {"request unanswered", 0, 0, QelERR_SHORT_READ},
        {"link drops at block 2", 2, -1, QelERR_LINK_CLOSED},
    };
    // Only the unit target expects 14-byte answers, so the six-byte case exists only on the gang
    // writer and is skipped for 6-byte targets.
    if (qel::kGang) cases.push_back({"six-byte answer to the units", 1, -2, QelERR_SHORT_READ});
    for (const FirmwareTarget& t : Targets()) {
        for (const Case& c : cases) {
            if (c.outcome == -2 && t.answerSize != 14) continue;
            SCOPED_TRACE(testing::Message() << t.target << ": " << c.what);
            StepRunner runner;
            Load(runner, 4 * 512, t.target);
            // The accepted answers come first, then at most one scripted outcome, which ends the
            // run early.
            for (size_t i = 0; i < c.answered; ++i) runner.port().Reply(FirmwareAnswer(t, 1));
            if (c.outcome > 0) runner.port().Reply(FirmwareAnswer(t, uint8_t(c.outcome)));
            if (c.outcome == -1) runner.port().FailWrite();
            if (c.outcome == -2) runner.port().Reply(Status(1));
            runner.Run(FirmwareState());
            // Every answer is matched to one write: "block refused" answers the request and blocks
            // 0 and 1, so four frames go out; a failed write is not recorded, so "link drops at
            // block 2" leaves two.
            EXPECT_EQ(runner.port().Writes().size(), c.answered + (c.outcome == -1 ? 0 : 1));
            auto records = runner.Records();
            ASSERT_FALSE(records.empty());
            const ProgressRecord& last = records.back();
            EXPECT_TRUE(EndsOperation(last));
            EXPECT_EQ(last.Err, c.err);
            EXPECT_EQ(Title(last), "Firmware Update failure");
            EXPECT_EQ(last.DstCmd, kFirmwareTag);
            // Every record before the last must leave the operation open.
            for (size_t i = 0; i + 1 < records.size(); ++i) EXPECT_FALSE(EndsOperation(records[i]));
        }
    }
}

TEST_F(Firmware, MissingOrEmptyImageIsRefusedBeforeAnyFrame) {
    // The three variants are a null image, a zero length and a length one past
    // QelHEX_ADDRESS_SPACE; each must end with a single BAD_LENGTH record and no frame.
    for (int variant = 0; variant < 3; ++variant) {
        StepRunner runner;
        Load(runner, 1024, Targets().front().target);
        if (variant == 0) runner.session().FirmwareImage = nullptr;
        if (variant == 1) runner.session().FirmwareLength = 0;
        if (variant == 2) runner.session().FirmwareLength = QelHEX_ADDRESS_SPACE + 1;
        runner.Run(FirmwareState());
        EXPECT_TRUE(runner.port().Writes().empty());
        auto records = runner.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].Err, QelERR_BAD_LENGTH);
    }
}

// ---------------------------------------------------------------------------------------------
constexpr uint8_t kReadSocket = 3;

// Each seed gives a different 512-byte pattern, so the buffer shows which frame landed where.
Bytes DataFrame(uint8_t seed) {
    return Frame(0x26, Pattern(512, seed));
}

// The code is placed only when the target error flag is set, so EndFrame(false, 40) sends the same
// bytes as EndFrame(false, 0).
Bytes EndFrame(bool targetError, uint8_t code) {
    Bytes payload(512, 0);
    if (targetError) {
        payload[0] = 0x1F;
        payload[1] = code;
    }
    return Frame(CMD_END, payload);
}

// The parts are joined into one reply, so the whole stream is queued as one scripted answer.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

class ReadBack : public ::testing::Test {
  protected:
    // The buffer reaches 1024 bytes past QelREAD_BUFFER_SIZE and starts at 0xAA, so any write
    // beyond the read region shows as a changed guard byte.
    ReadBack() : buffer(QelREAD_BUFFER_SIZE + 1024, 0xAA) {}
    // WriterResult is preset to 1, and the mask answer is queued here, so on the gang writer it
    // precedes every reply a test queues afterwards.
    void Prepare(StepRunner& runner, uint32_t length) {
        SessionBlock& s = runner.session();
        s.ReadBuffer = buffer.data();
        s.ReadLength = length;
        s.ReadSocket = kReadSocket;
        s.DstSts = kReadTag;
        s.WriterResult = 1;
        ScriptMask(runner);
    }
    // On the gang writer the socket numbers start at 1, so socket 3 is entry 2; the single writer
    // uses entry 0.
    SocketState& Socket(StepRunner& runner) {
        return runner.session().Sockets[qel::kGang ? kReadSocket - 1 : 0];
    }
    Bytes buffer;
};

TEST_F(ReadBack, DataFramesFillTheBufferUntilTheEndFrame) {
    StepRunner runner;
    Prepare(runner, 1024);
    Socket(runner).Active = 1;
    // The status accepts the request; two data frames and an end frame follow in the same reply.
    runner.port().Reply(Concat({Status(1), DataFrame(1), DataFrame(2), EndFrame(false, 0)}));
    EXPECT_EQ(runner.Run(QelSEQ_READ), 0u);

    const Bytes request = qel::kGang ? Request(CMD_READ, Bytes{kReadSocket}) : Request(CMD_READ);
    std::vector<Bytes> expected;
    if (qel::kGang) expected.push_back(Mask(1));
    expected.push_back(request);
    EXPECT_EQ(runner.port().Writes(), expected);  // nothing is sent while the frames arrive

    const Bytes first = Pattern(512, 1), second = Pattern(512, 2);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), buffer.begin()));
    EXPECT_TRUE(std::equal(second.begin(), second.end(), buffer.begin() + 512));
    const SessionBlock& s = runner.session();
    // 1536 bytes is three 512-byte frames: the end frame's payload is counted along with the two
    // data frames.
    EXPECT_EQ(s.ReadCount, 1536u);
    EXPECT_EQ(Socket(runner).Done, 1u);
    EXPECT_EQ(Socket(runner).Active, 0u);
    EXPECT_EQ(Socket(runner).SocketError, 0u);

    auto records = runner.Records();
    ASSERT_EQ(records.size(), 3u);
    // With two blocks the first frame posts 50, the second 99, and the completion 100.
    EXPECT_EQ(Values(records), (std::vector<uint32_t>{50, 99, 100}));
    EXPECT_EQ(Title(records[0]), "Read ...");
    EXPECT_EQ(Text(records[0]), "Read Command ...50 %");
    EXPECT_EQ(Text(records[1]), "Read Command ...100 %");
    EXPECT_EQ(Title(records[2]), "Read Completion");
    EXPECT_EQ(Text(records[2]), "Read Command Completion");
    EXPECT_EQ(records[2].Err, 0u);
    EXPECT_EQ(records[2].DstCmd, kReadTag);
    EXPECT_EQ(records[2].DstSts, kReadTag);
}

TEST_F(ReadBack, EndFrameVerdicts) {
    struct Case {
        const char* what;
        Bytes frames;
        uint32_t err;
        uint32_t socketError;
        uint32_t readCount;
    };
    // The read counts include the end frame: "end at once" counts 512, and three data frames plus
    // the end frame count 2048 though only 1000 bytes were asked for; code 60 is kept as the
    // socket error while the record's Err is SHORT_READ.
    const Case cases[] = {
        {"end at once", EndFrame(false, 0), 0, 0, 512},
        {"target error 40", Concat({DataFrame(1), EndFrame(true, 40)}), 40, 40, 1024},
        {"code above the table", EndFrame(true, 60), QelERR_SHORT_READ, 60, 512},
        {"flag absent", EndFrame(false, 40), 0, 0, 512},
        {"more frames than asked, taken up to the end frame",
         Concat({DataFrame(1), DataFrame(2), DataFrame(3), EndFrame(false, 0)}), 0, 0, 2048},
        {"no end frame", Concat({DataFrame(1), DataFrame(2)}), QelERR_SHORT_READ, 0, 1024},
        {"link silent mid-stream", DataFrame(1), QelERR_SHORT_READ, 0, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StepRunner runner;
        // 1000 bytes round up to two blocks.
        Prepare(runner, 1000);  // two blocks
        runner.port().Reply(Concat({Status(1), c.frames}));
        runner.Run(QelSEQ_READ);
        EXPECT_EQ(runner.session().ReadCount, c.readCount);
        EXPECT_EQ(Socket(runner).SocketError, c.socketError);
        auto records = runner.Records();
        ASSERT_FALSE(records.empty());
        const ProgressRecord& last = records.back();
        EXPECT_TRUE(EndsOperation(last));
        EXPECT_EQ(last.Err, c.err);
        // Any nonzero Err ends with the target error notice; a clean run ends with the completion
        // title.
        EXPECT_EQ(Title(last), c.err ? "Error notice from the Target" : "Read Completion");
        if (c.err) {
            EXPECT_EQ(Text(last), "A wrong point occurred in the communications with the target");
        }
    }
}

TEST_F(ReadBack, RefusedRequestClearsTheSocketAndReportsTheWriterCode) {
    StepRunner runner;
    Prepare(runner, 512);
    // The socket starts with several fields set, so the test shows that a refusal clears Done,
    // Active and SocketError.
    Socket(runner) = SocketState{1, 1, 50, 7, 0, {}, 0};
    runner.port().Reply(Status(27));
    runner.Run(QelSEQ_READ);
    EXPECT_EQ(Socket(runner).Done, 0u);
    EXPECT_EQ(Socket(runner).Active, 0u);
    EXPECT_EQ(Socket(runner).SocketError, 0u);
    // The refusal status replaces the preset WriterResult and is also the record's Err.
    EXPECT_EQ(runner.session().WriterResult, 27);
    auto records = runner.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Err, 27u);
    EXPECT_EQ(Title(records[0]), "Read failure");
    EXPECT_EQ(Text(records[0]),
              "ERROR: A requested command can't be carried out by the "
              "management flow set up in Setting file ");
}

TEST_F(ReadBack, StaleWriterResultDoesNotSpoilAGoodRead) {
    StepRunner runner;
    Prepare(runner, 512);
    runner.session().WriterResult = 35;  // left by an earlier command
    runner.port().Reply(Concat({Status(1), DataFrame(1), EndFrame(false, 0)}));
    runner.Run(QelSEQ_READ);
    // The preset 35 must not reach the final record, whose Err stays 0.
    EXPECT_EQ(runner.Records().back().Err, 0u);
}

TEST_F(ReadBack, LengthsAndSocketsOutsideTheBuffersAreRefusedBeforeAnyFrame) {
    struct Case {
        const char* what;
        uint32_t length;
        bool buffer;
        uint8_t socket;
    };
    // Each case must be refused before the mask or any request is sent; the socket cases apply
    // only to the gang writer.
    std::vector<Case> cases = {
        {"length 0", 0, true, kReadSocket},
        {"length 4 MiB + 1", QelREAD_BUFFER_SIZE + 1, true, kReadSocket},
        {"no buffer", 512, false, kReadSocket},
    };
    if (qel::kGang) {
        cases.push_back({"socket 0", 512, true, 0});
        cases.push_back({"socket 9", 512, true, 9});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StepRunner runner;
        Prepare(runner, c.length);
        // The socket is set after Prepare, which would otherwise have stored kReadSocket.
        runner.session().ReadSocket = c.socket;
        if (!c.buffer) runner.session().ReadBuffer = nullptr;
        runner.Run(QelSEQ_READ);
        EXPECT_TRUE(runner.port().Writes().empty());
        auto records = runner.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].Err, QelERR_BAD_LENGTH);
    }
}

TEST_F(ReadBack, WholeBufferReadNeverWritesPastIt) {
    struct Case {
        const char* what;
        bool endFrame;  // else one more data frame than the buffer holds
        uint32_t err;
    };
    const Case cases[] = {{"end frame after 4 MiB", true, 0},
                          {"data beyond 4 MiB", false, QelERR_BAD_LENGTH}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The buffer belongs to the fixture and is shared by both cases, so its guard bytes are
        // refilled each time.
        std::fill(buffer.begin(), buffer.end(), 0xAA);
        StepRunner runner;
        Prepare(runner, QelREAD_BUFFER_SIZE);
        Bytes stream = Status(1);
        // The loop makes QelREAD_BUFFER_SIZE/512 + 1 frames, so the last one is either the end
        // frame or a data frame the buffer has no room for; seeds wrap every 256 blocks.
        for (uint32_t block = 0; block <= QelREAD_BUFFER_SIZE / 512; ++block) {
            const bool last = block == QelREAD_BUFFER_SIZE / 512;
            const Bytes frame = last && c.endFrame ? EndFrame(false, 0) : DataFrame(uint8_t(block));
            stream.insert(stream.end(), frame.begin(), frame.end());
        }
        runner.port().Reply(stream);
        runner.Run(QelSEQ_READ);
        // In both cases the count stops at the buffer size.
        EXPECT_EQ(runner.session().ReadCount, QelREAD_BUFFER_SIZE);
        // Every byte past the buffer must still hold the guard value.
        for (size_t i = QelREAD_BUFFER_SIZE; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], 0xAA) << i;
        auto records = runner.Records();
        EXPECT_EQ(records.back().Err, c.err);
        EXPECT_TRUE(EndsOperation(records.back()));
        // Progress is posted per percent, so 8192 frames produce at most 101 records.
        EXPECT_LE(records.size(), 101u);  // one record per percent, not one per frame
    }
}

// ---------------------------------------------------------------------------------------------
TEST(Logs, InformationValuesArriveInHostOrder) {
    StepRunner runner;
    runner.session().WriterResult = 77;
    Bytes payload;
    // Each value i*0x0102 is sent big-endian: i = 3 gives bytes 03 06, and the session must hold
    // 0x0306.
    for (uint16_t i = 0; i < 31; ++i) {
        payload.push_back(uint8_t((i * 0x0102) >> 8));
        payload.push_back(uint8_t(i * 0x0102));
    }
    runner.port().Reply(Frame(0x11, payload));
    runner.Run(QelSEQ_LOGINFO);
    EXPECT_EQ(runner.port().Writes(), (std::vector<Bytes>{Request(CMD_LOG_INFO)}));
    for (uint16_t i = 0; i < 31; ++i) EXPECT_EQ(runner.session().LogInfo[i], uint16_t(i * 0x0102));
    // The log information upload leaves WriterResult untouched.
    EXPECT_EQ(runner.session().WriterResult, 77);
    auto records = runner.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(Title(records[0]), "Log data Infomation Upload Completion");
    EXPECT_EQ(Text(records[1]), "Log data Infomation Upload Command Completion");
    // As with the firmware update, the completion record is Final and the closing record after it
    // is not.
    EXPECT_EQ(records[0].Final, 1u);
    EXPECT_EQ(records[1].Final, 0u);
    EXPECT_TRUE(EndsOperation(records[1]));
}

TEST(Logs, ClearZeroesTheCountersOnlyWhenTheWriterDid) {
    struct Case {
        int answer;  // status, or -1: no answer
        uint32_t err;
        uint32_t counters;
    };
    // Status 1 clears both counters; status 30 becomes the Err with the counters kept at 5; with
    // no answer the Err is SHORT_READ and the counters also stay at 5.
    for (const Case& c : {Case{1, 0, 0}, Case{30, 30, 5}, Case{-1, QelERR_SHORT_READ, 5}}) {
        SCOPED_TRACE(c.answer);
        StepRunner runner;
        runner.session().LogCounters[0] = runner.session().LogCounters[1] = 5;
        if (c.answer > 0) runner.port().Reply(Status(uint8_t(c.answer)));
        runner.Run(QelSEQ_LOGCLEAR);
        // The clear request goes out in every case, including the one that gets no answer.
        EXPECT_EQ(runner.port().Writes(), (std::vector<Bytes>{Request(CMD_LOG_CLEAR)}));
        EXPECT_EQ(runner.session().LogCounters[0], c.counters);
        EXPECT_EQ(runner.session().LogCounters[1], c.counters);
        auto records = runner.Records();
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.back().Err, c.err);
        EXPECT_TRUE(EndsOperation(records.back()));
        if (!c.err) {
            ASSERT_EQ(records.size(), 2u);
            EXPECT_EQ(Text(records[0]), "Log OK/NG cnt Clear Completion");
            EXPECT_EQ(Title(records[1]), "Log OK/NG cnt Clear Completion");
        }
    }
}

TEST(Logs, InformationLinkFailureEndsWithAFailureRecord) {
    StepRunner runner;
    // Ten bytes are far fewer than the 62 bytes that 31 values need.
    runner.port().Reply(Frame(0x11, Bytes(10, 0)));  // cut short
    runner.Run(QelSEQ_LOGINFO);
    auto records = runner.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Err, QelERR_SHORT_READ);
    EXPECT_TRUE(EndsOperation(records[0]));
}

}  // namespace
