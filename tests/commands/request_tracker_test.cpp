// The request tracker driven from recorded record sequences, as the library posts them: no
// library, no writer and no thread; each record goes in and the step that comes out is checked.
#include "commands/request_tracker.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/follow_ups.h"
#include "commands/outcome.h"
#include "commands/request_table.h"

namespace qel::commands {
namespace {

// One recorded record and the step the tracker must answer with.
struct Expected {
    Record record;
    Next next;
};

// Builds a record with max fixed at 100, so val 100 is a finished count. A nonzero err switches
// the text to a failure text whose trailing spaces let the outcome checks see that the text is
// passed on untrimmed.
Record Rec(uint32_t seq, uint32_t val, uint32_t err = 0, uint32_t dstSts = 0, uint32_t final = 0) {
    Record record;
    record.seq = seq;
    record.val = val;
    record.max = 100;
    record.err = err;
    record.dstSts = dstSts;
    record.final = final;
    record.title = "title";
    record.text = err ? "the failure text  " : "progress";
    return record;
}

// Looks up the gang writer's entry. A kind the gang writer lacks fails the expectation and yields
// an empty Request, so the test goes on.
Request Gang(RequestKind kind) {
    auto request = RequestFor(kind, true);
    EXPECT_TRUE(request.has_value());
    return request.value_or(Request{});
}

// Feeds the sequence; every step must be the expected one. Returns the last step.
Step Drive(RequestTracker& tracker, const std::vector<Expected>& sequence) {
    // Stays default-built when the sequence is empty, and that is what Drive then returns.
    Step step;
    for (size_t i = 0; i < sequence.size(); ++i) {
        step = tracker.OnRecord(sequence[i].record);
        // Each step is checked, not just the last, so a mismatch is reported with its index and
        // Seq.
        EXPECT_EQ(step.next, sequence[i].next)
            << "record " << i << " (Seq " << sequence[i].record.seq << ")";
    }
    return step;
}

constexpr uint32_t kReset = QelSEQ_RESET;
constexpr uint32_t kPoll = QelSEQ_PROGRESS;

TEST(RequestTracker, EpvRunsResetRequestPollAndEndsWithThePollsFinalRecord) {
    // With true, the tracker waits for a reset record before asking for the request to be sent.
    // The start records carry dstSts 8, the EPV's number in the gang table, and only the first of
    // the two starts the poll.
    RequestTracker tracker(Gang(RequestKind::kEpv), true);
    EXPECT_TRUE(tracker.AwaitingReset());
    const Step last = Drive(tracker, {
                                         {Rec(kPoll, 100), Next::kIgnore},  // an earlier tail
                                         {Rec(kReset, 100), Next::kSendRequest},
                                         {Rec(QelSEQ_EPV, 2, 0, 8), Next::kStartPoll},
                                         {Rec(QelSEQ_EPV, 2, 0, 8), Next::kContinue},  // once
                                         {Rec(kPoll, 40), Next::kContinue},
                                         {Rec(QelSEQ_EPV, 100), Next::kContinue},  // not the end
                                         {Rec(kPoll, 100), Next::kDone},
                                     });
    EXPECT_TRUE(last.outcome.ok());
    EXPECT_TRUE(tracker.Finished());
    // After the end, a further complete poll record is ignored rather than ending the request
    // again.
    EXPECT_EQ(tracker.OnRecord(Rec(kPoll, 100)).next, Next::kIgnore);
}

TEST(RequestTracker, OnlyTheStartRecordCarryingTheRequestNumberStartsThePoll) {
    // Built with false, the tracker needs no reset and handles the first start record at once. A
    // dstSts of 0 leaves the poll unstarted, while 4 starts it.
    RequestTracker tracker(Gang(RequestKind::kVerify), false);
    Drive(tracker, {
                       {Rec(QelSEQ_VERIFY, 2, 0, 0), Next::kContinue},  // number cleared: no poll
                       {Rec(QelSEQ_VERIFY, 3, 0, 4), Next::kStartPoll},
                   });
}

TEST(RequestTracker, ASocketNgIsATargetFailureWithItsCode) {
    // An err on a poll record is a target failure: the outcome keeps the poll's Seq, the code and
    // the record text unchanged, and is not marked as refused on entry.
    RequestTracker tracker(Gang(RequestKind::kProgram), true);
    const Step last = Drive(tracker, {
                                         {Rec(kReset, 100), Next::kSendRequest},
                                         {Rec(QelSEQ_PROGRAM, 2, 0, 3), Next::kStartPoll},
                                         {Rec(kPoll, 60), Next::kContinue},
                                         {Rec(kPoll, 100, 44), Next::kFailed},
                                     });
    EXPECT_EQ(last.outcome.kind, OutcomeKind::kTargetNg);
    EXPECT_EQ(last.outcome.code, 44u);
    EXPECT_EQ(last.outcome.seq, kPoll);
    EXPECT_EQ(last.outcome.text, "the failure text  ");
    EXPECT_FALSE(last.outcome.refusedOnEntry);
}

TEST(RequestTracker, AWriterRefusalEndsTheRequestWithTheWritersCode) {
    // The image download starts no poll: its own records carry the progress, and an err on one of
    // them is the writer refusing with that code.
    RequestTracker tracker(Gang(RequestKind::kImageDownload), true);
    const Step last = Drive(tracker, {
                                         {Rec(kReset, 100), Next::kSendRequest},
                                         {Rec(QelSEQ_HEXDOWNLOAD, 30), Next::kContinue},
                                         {Rec(QelSEQ_HEXDOWNLOAD, 100, 26), Next::kFailed},
                                     });
    EXPECT_EQ(last.outcome.kind, OutcomeKind::kWriterRefused);
    EXPECT_EQ(last.outcome.code, 26u);
}

TEST(RequestTracker, ADroppedLinkIsALinkFailureAtAnyStage) {
    struct Case {
        const char* name;
        std::vector<Expected> sequence;
        bool refusedOnEntry;
        bool noWriter;
    };
    // Every stage ends in a link failure. In these cases refusedOnEntry is set only where the
    // failing record has the idle Seq, even after the request was sent, and only the no-writer
    // error at the reset counts as no writer.
    const Case cases[] = {
        {"no writer at the reset",
         {{Rec(kReset, 100, QelERR_NO_WRITER), Next::kFailed}},
         false,
         true},
        {"refused on entry",
         {{Rec(QelSEQ_IDLE, 100, QelERR_LINK_CLOSED), Next::kFailed}},
         true,
         false},
        {"short read in the command",
         {{Rec(kReset, 100), Next::kSendRequest},
          {Rec(QelSEQ_EPV, 100, QelERR_SHORT_READ), Next::kFailed}},
         false,
         false},
        {"read failure in the poll",
         {{Rec(kReset, 100), Next::kSendRequest},
          {Rec(QelSEQ_EPV, 2, 0, 8), Next::kStartPoll},
          {Rec(kPoll, 100, QelERR_READ_FAILED), Next::kFailed}},
         false,
         false},
        {"link closed before the command ran",
         {{Rec(kReset, 100), Next::kSendRequest},
          {Rec(QelSEQ_IDLE, 100, QelERR_LINK_CLOSED), Next::kFailed}},
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RequestTracker tracker(Gang(RequestKind::kEpv), true);
        const Step last = Drive(tracker, c.sequence);
        EXPECT_EQ(last.outcome.kind, OutcomeKind::kLinkFailure);
        EXPECT_EQ(last.outcome.refusedOnEntry, c.refusedOnEntry);
        EXPECT_EQ(IsNoWriter(last.outcome), c.noWriter);
        EXPECT_TRUE(tracker.Finished());
    }
    // An outcome for a request that was never posted is a link failure refused on entry, built
    // without any record.
    const Outcome notPosted = RequestTracker::NotPosted(QelERR_NULL_HANDLE);
    EXPECT_EQ(notPosted.kind, OutcomeKind::kLinkFailure);
    EXPECT_TRUE(notPosted.refusedOnEntry);
}

TEST(RequestTracker, TheStartButtonLeadsToTheEpvOnlyWhenPressed) {
    auto session = std::make_unique<SessionBlock>();
    // One session block is shared by both passes and by the checks after the loop; only
    // StartButtonInfo changes between them.
    for (const uint8_t pressed : {0, 1}) {
        SCOPED_TRACE(int(pressed));
        RequestTracker tracker(Gang(RequestKind::kStartButton), true);
        Drive(tracker, {
                           {Rec(kReset, 100), Next::kSendRequest},
                           {Rec(QelSEQ_SBUTTONINFO, 100), Next::kDone},
                       });
        session->StartButtonInfo = pressed;
        // The follow-up comes from the session block alone, not from the tracker's step. A pressed
        // button leads to the EPV, or to the serial-number EPV when the third argument is true.
        const auto next = FollowUpOf(RequestKind::kStartButton, *session, false);
        if (pressed) {
            EXPECT_EQ(next, RequestKind::kEpv);
            EXPECT_EQ(FollowUpOf(RequestKind::kStartButton, *session, true),
                      RequestKind::kSerialEpv);
        } else {
            EXPECT_FALSE(next);
        }
    }
    // Other kinds have fixed follow-ups, and the EPV has none.
    EXPECT_EQ(FollowUpOf(RequestKind::kImageDownload, *session, false), RequestKind::kImageInfo);
    EXPECT_EQ(FollowUpOf(RequestKind::kSetSend, *session, false), RequestKind::kStart);
    EXPECT_FALSE(FollowUpOf(RequestKind::kEpv, *session, false));
}

TEST(RequestTracker, AnEndAnnouncedWithFinalWaitsForTheClosingRecord) {
    RequestTracker tracker(Gang(RequestKind::kStart), false);
    // A record at val 100 with final set still continues; only the next record at 100 without
    // final ends the request.
    Drive(tracker, {
                       {Rec(QelSEQ_START, 50), Next::kContinue},
                       {Rec(QelSEQ_START, 100, 0, 12, 1), Next::kContinue},
                       {Rec(QelSEQ_START, 100), Next::kDone},
                   });
    // A transfer sees no poll records: they belong to an earlier device command.
    RequestTracker upload(Gang(RequestKind::kImageUpload), false);
    Drive(upload, {
                      {Rec(kPoll, 100), Next::kIgnore},
                      {Rec(QelSEQ_HEXUPLOAD, 100), Next::kDone},
                  });
}

TEST(OutcomeClass, LinkRefusalAndTargetFailuresAreTold) {
    struct Case {
        uint32_t seq;
        uint32_t err;
        OutcomeKind kind;
    };
    // The same err value is a link failure under the idle Seq but a writer refusal under
    // QelSEQ_START, so the class depends on the Seq as well as the code. A short read counts as a
    // link failure in both Seqs shown.
    const Case cases[] = {
        {QelSEQ_IDLE, QelERR_NO_WRITER, OutcomeKind::kLinkFailure},  // the link did not open
        {QelSEQ_IDLE, QelERR_LINK_CLOSED, OutcomeKind::kLinkFailure},
        {QelSEQ_EPV, QelERR_SHORT_READ, OutcomeKind::kLinkFailure},
        {QelSEQ_PROGRESS, QelERR_SHORT_READ, OutcomeKind::kLinkFailure},
        {QelSEQ_HEXUPLOAD, QelERR_READ_FAILED, OutcomeKind::kLinkFailure},
        {QelSEQ_PRMSEND, QelERR_SHORT_WRITE, OutcomeKind::kLinkFailure},
        {QelSEQ_IDLE, QelERR_NULL_HANDLE, OutcomeKind::kLinkFailure},  // device information
        {QelSEQ_PROGRESS, 43, OutcomeKind::kTargetNg},
        {QelSEQ_PROGRESS, 44, OutcomeKind::kTargetNg},
        {QelSEQ_EPV, 26, OutcomeKind::kWriterRefused},                  // no default setting file
        {QelSEQ_START, 34, OutcomeKind::kWriterRefused},                // NAND read error
        {QelSEQ_START, QelERR_NO_WRITER, OutcomeKind::kWriterRefused},  // the writer's own 32
        {QelSEQ_HEXUPLOAD, 8, OutcomeKind::kWriterRefused},
        {QelSEQ_HEXUPLOAD, QelERR_BAD_LENGTH, OutcomeKind::kWriterRefused},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyFailure(c.seq, c.err), c.kind) << c.seq << "/" << c.err;
}

TEST(RequestTable, NumbersAndOperationsDifferOnlyWhereTheWritersDo) {
    struct Case {
        RequestKind kind;
        std::optional<uint32_t> gangNumber;  // nullopt: the writer has no such request
        std::optional<uint32_t> singleNumber;
        uint32_t gangState;
        uint32_t singleState;
    };
    // SetDelete and Read use different numbers on the two writers. Firmware keeps 27 on both, but
    // the single writer's operation is QelSEQ_SBUTTONINFO. The gang writer uses that operation for
    // the start button, a request the single writer lacks, so neither writer has a clash.
    const Case cases[] = {
        {RequestKind::kEpv, 8, 8, QelSEQ_EPV, QelSEQ_EPV},
        {RequestKind::kSerialEpv, 9, 9, QelSEQ_EXPEPV, QelSEQ_EXPEPV},
        {RequestKind::kSetDelete, 30, 28, QelSEQ_SETDELETE, QelSEQ_SETDELETE},
        {RequestKind::kRead, 34, 32, QelSEQ_READ, QelSEQ_READ},
        {RequestKind::kFirmware, 27, 27, QelSEQ_FIRMUPDATE, QelSEQ_SBUTTONINFO},
        {RequestKind::kStartButton, 35, std::nullopt, QelSEQ_SBUTTONINFO, 0},
        {RequestKind::kButtonMask, 36, std::nullopt, QelSEQ_BTNMASK, 0},
        {RequestKind::kLogInfo, std::nullopt, 19, 0, QelSEQ_LOGINFO},
        {RequestKind::kStart, 12, 12, QelSEQ_START, QelSEQ_START},
        {RequestKind::kQuit, 0, 0, QelSEQ_GUIQUIT, QelSEQ_GUIQUIT},
    };
    for (const Case& c : cases) {
        for (const bool gang : {true, false}) {
            const auto expected = gang ? c.gangNumber : c.singleNumber;
            const auto request = RequestFor(c.kind, gang);
            // Presence must match first; absent entries carry 0 as a placeholder state and are
            // never compared.
            ASSERT_EQ(request.has_value(), expected.has_value()) << int(c.kind) << " " << gang;
            if (!request) continue;
            EXPECT_EQ(request->number, *expected) << int(c.kind);
            EXPECT_EQ(request->state, gang ? c.gangState : c.singleState) << int(c.kind);
            // Every present entry must have a post function to call.
            EXPECT_NE(request->post, nullptr);
        }
    }
}

// Two requests with one number or one operation code could not be told apart in the records.
TEST(RequestTable, NoTwoRequestsShareANumberOrAnOperation) {
    for (const bool gang : {true, false}) {
        std::map<uint32_t, int> numbers, states;
        // Walks every kind value from 0 to kQuit for one writer at a time, because numbers and
        // operations need to be unique only within a writer.
        for (int k = 0; k <= int(RequestKind::kQuit); ++k) {
            const auto request = RequestFor(RequestKind(k), gang);
            if (!request) continue;
            // Number 0 is skipped, so requests posted with 0, such as Quit, may share it; every
            // operation code is counted.
            if (request->number != 0) ++numbers[request->number];
            ++states[request->state];
        }
        for (const auto& [number, count] : numbers) EXPECT_EQ(count, 1) << "number " << number;
        for (const auto& [state, count] : states) EXPECT_EQ(count, 1) << "operation " << state;
        // A start record's dstSts is matched against the request number, so no request may take
        // the poll's number.
        EXPECT_FALSE(numbers.count(kPollNumber)) << "the poll's number";
    }
}

}  // namespace
}  // namespace qel::commands
