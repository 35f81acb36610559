// Follows one request record by record. The caller fetches each record when the library's
// notification arrives (one fetch per notification, on its own thread), feeds it here and does
// what the returned step says; the tracker itself never calls the library, never waits and
// holds no thread. A command line wraps it in a blocking loop; a GUI feeds it from its event
// handler.
//
// Order of events for a request sent in two stages:
//   SendReset → reset record (Seq 0, final)          → kSendRequest: call SendRequest
//   device commands: start record (carries the number) → kStartPoll: call StartPoll
//   intermediate records of the request or the poll   → kContinue (progress in `record.val`)
//   final record with Err ≠ 0                         → kFailed, `outcome` classified
//   final success (announced with Final: one more)    → kDone
// A record of another operation (the tail of an earlier one) gives kIgnore. The tracker only
// decides what is sent next; showing records (trace, progress, socket cells) stays with the
// front end, for every record it fetches.
#pragma once

#include "outcome.h"
#include "record.h"
#include "request_table.h"

namespace qel::commands {

enum class Next {
    kIgnore,       // not this request's record
    kContinue,     // this request's record; nothing to send
    kSendRequest,  // the reset completed: send stage 2 (SendRequest)
    kStartPoll,    // the device command started: send the progress poll (StartPoll)
    kDone,         // the request ended successfully
    kFailed,       // the request ended with a failure: see `outcome`
};

struct Step {
    Next next = Next::kIgnore;
    Outcome outcome;  // set for kFailed
};

class RequestTracker {
  public:
    // `withReset`: the request goes in two stages and the reset was sent; otherwise the
    // request itself was sent.
    RequestTracker(Request request, bool withReset);

    Step OnRecord(const Record& record);

    // True while the reset of a two-stage request has not completed.
    bool AwaitingReset() const { return phase_ == Phase::kReset; }
    bool Finished() const { return phase_ == Phase::kFinished; }
    const Request& request() const { return request_; }

    // A request the library did not queue (`posted` ≠ 0) gets no record: its outcome.
    static Outcome NotPosted(uint32_t posted);

  private:
    enum class Phase { kReset, kRunning, kFinished };

    Step OnResetRecord(const Record& record);
    Step OnRequestRecord(const Record& record);
    Step Fail(const Record& record);

    Request request_;
    Phase phase_;
    bool pollStarted_ = false;
    bool secondCompletionDue_ = false;
};

}  // namespace qel::commands
