#include "request_tracker.h"

namespace qel::commands {
namespace {

// A request refused on entry (link closed, writer missing) leaves the worker idle: its one
// record carries the idle state.
bool RefusedOnEntry(const Record& record) {
    return record.seq == QelSEQ_IDLE && record.Ends() && record.err != 0;
}

}  // namespace

RequestTracker::RequestTracker(Request request, bool withReset)
    : request_(request), phase_(withReset ? Phase::kReset : Phase::kRunning) {}

Outcome RequestTracker::NotPosted(uint32_t posted) {
    Outcome outcome;
    outcome.kind = OutcomeKind::kLinkFailure;
    outcome.code = posted;
    outcome.refusedOnEntry = true;
    return outcome;
}

Step RequestTracker::Fail(const Record& record) {
    phase_ = Phase::kFinished;
    Step step;
    step.next = Next::kFailed;
    step.outcome.kind = ClassifyFailure(record.seq, record.err);
    step.outcome.code = record.err;
    step.outcome.seq = record.seq;
    step.outcome.title = record.title;
    step.outcome.text = record.text;
    step.outcome.refusedOnEntry = RefusedOnEntry(record);
    return step;
}

Step RequestTracker::OnRecord(const Record& record) {
    switch (phase_) {
        case Phase::kReset:
            return OnResetRecord(record);
        case Phase::kRunning:
            return OnRequestRecord(record);
        case Phase::kFinished:
            break;
    }
    return Step{};
}

Step RequestTracker::OnResetRecord(const Record& record) {
    if (RefusedOnEntry(record)) return Fail(record);
    if (record.seq != QelSEQ_RESET) return Step{};
    if (!record.Ends()) return Step{Next::kContinue, {}};
    if (record.err != 0) return Fail(record);
    phase_ = Phase::kRunning;
    return Step{Next::kSendRequest, {}};
}

Step RequestTracker::OnRequestRecord(const Record& record) {
    if (RefusedOnEntry(record)) return Fail(record);
    const bool mine =
        record.seq == request_.state || (request_.device && record.seq == QelSEQ_PROGRESS);
    if (!mine) return Step{};
    if (!record.Ends()) {
        // The command's start record (it carries the request number) asks for the poll, once.
        if (request_.device && !pollStarted_ && record.seq == request_.state &&
            record.dstSts == request_.number) {
            pollStarted_ = true;
            return Step{Next::kStartPoll, {}};
        }
        return Step{Next::kContinue, {}};
    }
    if (record.err != 0) return Fail(record);
    // A device command ends with the poll's final record, not with its own.
    if (request_.device && record.seq != QelSEQ_PROGRESS) return Step{Next::kContinue, {}};
    // A successful end announced with Final set is followed by one more closing record; the
    // next request must wait for it, or the worker would drop it as posted too early.
    if (record.final != 0 && !secondCompletionDue_) {
        secondCompletionDue_ = true;
        return Step{Next::kContinue, {}};
    }
    phase_ = Phase::kFinished;
    return Step{Next::kDone, {}};
}

}  // namespace qel::commands
