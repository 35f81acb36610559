// One notification of the library: the record shown and traced, and the step the request's
// tracker takes next (stage two, the progress poll, success or failure).
#include <commands/record.h>

#include <chrono>

#include "format_text.h"
#include "session_codes.h"
#include "session_engine.h"
#include "shell_requests.h"
#include "shell_texts.h"

namespace qelshell {
namespace {

using qel::commands::Next;
using qel::commands::Record;
using qel::commands::RequestKind;
using namespace session_codes;

}  // namespace

void SessionEngine::OnNotify(uint32_t message) {
    if (message != QelWM_SESSION_NOTIFY || !session_) return;
    Record record;
    if (!qel::commands::FetchRecord(*session_, record)) return;
    ShowRecord(record);
    if (deviceInfoPending_ && record.seq == QelSEQ_IDLE && record.err == QelERR_NULL_HANDLE &&
        record.Ends()) {
        // The writer could not tell its serial number: the About box goes without it, the
        // start it was asked before goes on.
        deviceInfoPending_ = false;
        return;
    }
    if (record.seq != QelSEQ_IDLE) deviceInfoPending_ = false;  // the start has begun
    if (!tracker_) return;

    // With no writer attached the reset's failure comes from the idle worker; the tracker
    // takes it as the reset's failure all the same.
    const bool duringReset = tracker_->AwaitingReset();
    const qel::commands::Step step = tracker_->OnRecord(record);
    if (tracker_->request().kind == RequestKind::kStart &&
        (step.next == Next::kDone || step.next == Next::kFailed)) {
        view_.SetStartTimer(false);
    }
    switch (step.next) {
        case Next::kSendRequest:
            SendStageTwo();
            break;
        case Next::kStartPoll:
            StartPoll();
            break;
        case Next::kDone: {
            const RequestKind kind = tracker_->request().kind;
            tracker_.reset();
            Success(kind);
            if (!tracker_ && afterChain_) {
                const RequestKind next = *afterChain_;
                afterChain_.reset();
                Send(next);
            }
            break;
        }
        case Next::kFailed: {
            // The single writer's start that got no answer is the time-out its timer stands
            // for, whether the library's read time-out or the timer comes first.
            const bool startUnanswered = !variant_.gang && !duringReset &&
                                         tracker_->request().kind == RequestKind::kStart &&
                                         record.err == QelERR_SHORT_READ;
            const RequestKind failed = tracker_->request().kind;
            tracker_.reset();
            afterChain_.reset();
            for (const FailureWatcher& watch : failureWatchers_) watch(failed);
            if (startUnanswered) {
                LinkLost(TextOf(ShellText::StartTimeout, language_));
                break;
            }
            Failure(record, step.outcome, duringReset);
            break;
        }
        case Next::kIgnore:
        case Next::kContinue:
            // The first of two final records of a successful start fills the bar.
            if (record.Ends() && record.err == 0 && record.final != 0) view_.ShowProgress(100);
            break;
    }
}

void SessionEngine::ShowRecord(const Record& record) {
    std::string line = record.text;
    if (!state_.idle) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - commandStart_);
        line = Format("%s  %d msec", line.c_str(), int(elapsed.count()));
    }
    if (record.dstSts != kStartButtonNumber && record.seq != QelSEQ_RESET) Trace(line);
    if (record.dstSts != kStartButtonNumber && record.dstSts != kButtonMaskNumber &&
        record.seq != QelSEQ_RESET) {
        view_.ShowStatusLine(record.title);
    }
    view_.ShowProgress(int(record.val));
    if (record.seq == QelSEQ_PROGRESS) ShowPollCells();
}

void SessionEngine::SendStageTwo() {
    const qel::commands::Request& request = tracker_->request();
    const RequestLines* lines = LinesOf(request.kind);
    view_.ShowProgress(0);
    if (lines->dispatchLine) Trace(lines->dispatchLine);
    if (lines->timed) {
        state_.idle = false;
        state_.deviceReady = false;
    }
    commandStart_ = Clock::now();
    if (!quiet_) Publish();
    if (request.kind == RequestKind::kStart && !variant_.gang) {
        // The About box names the writer's serial number; the link is open after the reset.
        QelGetDeviceInfo(session_, 0);
        deviceInfoPending_ = true;  // answers only when it fails, before the start's records
        view_.SetStartTimer(true);
    }
    if (const uint32_t posted = qel::commands::SendRequest(*session_, request); posted != QelOK) {
        tracker_.reset();
        LinkLost(TextOf(ShellText::NoWriterSession, language_));
    }
}

void SessionEngine::StartPoll() {
    for (uint32_t socket = 0; socket < variant_.sockets; ++socket) {
        view_.ShowSocketCell(int(socket), 2, "");
    }
    qel::commands::StartPoll(*session_);
}

void SessionEngine::ShowPollCells() {
    for (uint32_t i = 0; i < variant_.sockets; ++i) {
        const SocketState& socket = session_->Sockets[i];
        if (socket.Active != 1) continue;
        if (socket.Done == 0) {
            view_.ShowSocketCell(int(i), 2, Format("%d %%", int(socket.SocketPercent)));
        } else if (socket.SocketError != 0) {
            view_.ShowSocketCell(int(i), 2, "NG");
            view_.ShowSocketPicture(int(i), socket.SocketError == kNoneTileCode
                                                ? SocketPicture::Absent
                                                : SocketPicture::Failed);
        } else {
            view_.ShowSocketCell(int(i), 2, "OK");
        }
    }
}
}  // namespace qelshell
