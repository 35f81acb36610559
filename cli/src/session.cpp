/*
 * Wraps one library session. Open ties the block to a Notifier, and NextRecord waits on its posts
 * in short slices so that a signal or the timeout is seen. Follow hands each record to a
 * RequestTracker and acts on its step, turning every end into an Outcome with operator text. Run
 * resets first and Command posts directly; both repeat through WhileBusy while the writer reports
 * itself busy. Buffers handed to the block are owned here and must outlive the library's use of
 * them.
 */
#include "session.h"

#include <signal.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "code_texts.h"
#include "interrupt.h"
#include "ui_texts.h"

namespace qelcli {
namespace {

// Any kind not in the table gives a link failure exit.
ExitCode ExitOf(qel::commands::OutcomeKind kind) {
    using qel::commands::OutcomeKind;
    struct Row {
        OutcomeKind kind;
        ExitCode exit;
    };
    static constexpr Row kRows[] = {
        {OutcomeKind::kOk, ExitCode::kOk},
        {OutcomeKind::kTargetNg, ExitCode::kTargetFailed},
        {OutcomeKind::kWriterRefused, ExitCode::kWriterRefused},
        {OutcomeKind::kLinkFailure, ExitCode::kLinkFailure},
    };
    for (const Row& row : kRows)
        if (row.kind == kind) return row.exit;
    return ExitCode::kLinkFailure;
}

// IsBusy needs both a writer refusal and this status; a link failure carrying 28 is not retried.
constexpr uint32_t kWriterBusy = 28;  // writer status: an operation still runs
constexpr std::chrono::milliseconds kWaitSlice{100};
constexpr std::chrono::milliseconds kBusyRetry{500};

bool IsBusy(const Outcome& outcome) {
    return outcome.exit == ExitCode::kWriterRefused && outcome.code == kWriterBusy;
}

std::string SignalName(int number) {
    return number == SIGINT ? "SIGINT" : number == SIGTERM ? "SIGTERM" : std::to_string(number);
}

}  // namespace

std::unique_ptr<Session> Session::Open(const Options& options) {
    std::unique_ptr<Session> session(new Session());
    session->options_ = options;
    session->block_ =
        QelFlshOpen(session->notifier_.get(), QelWM_SESSION_NOTIFY, options.writer.c_str());
    // No block from the library means no session: the caller gets nullptr.
    if (!session->block_) return nullptr;
    session->block_->EnglishMessages = options.language == Language::kEnglish ? 1 : 0;
    return session;
}

Session::~Session() {
    QelFlshClose(block_);
}

bool Session::NextRecord(Record& record) {
    // Short slices, so that a signal is seen at once; the handler itself cannot wake the wait.
    const auto deadline = std::chrono::steady_clock::now() + options_.timeout;
    for (;;) {
        if (Interrupted()) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds::zero()) return false;
        if (notifier_->Wait(QelWM_SESSION_NOTIFY, std::min(left, kWaitSlice))) break;
    }
    return qel::commands::FetchRecord(*block_, record);
}

Outcome Session::Stopped() const {
    Outcome outcome;
    outcome.exit = ExitCode::kLinkFailure;
    outcome.text = Say(Text::kInterrupted, options_.language, {SignalName(InterruptSignal())});
    return outcome;
}

Outcome Session::TimedOut() const {
    Outcome outcome;
    outcome.exit = ExitCode::kLinkFailure;
    outcome.timedOut = true;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(options_.timeout);
    outcome.text = Say(Text::kNoAnswer, options_.language, {std::to_string(seconds.count())});
    return outcome;
}

Outcome Session::NotPosted(const Request& request, uint32_t posted) const {
    Outcome outcome;
    outcome.exit = ExitCode::kLinkFailure;
    outcome.code = posted;
    outcome.text = Say(Text::kSessionOpenFailed, options_.language, {request.name});
    return outcome;
}

// The library's text is kept unless the failure means no writer, is a link code (prefixed with its
// number, "USB error" when the text is empty) or has no text, in which case the writer error text
// for the code is used.
Outcome Session::Failure(const qel::commands::Outcome& failure) const {
    Outcome outcome;
    outcome.exit = ExitOf(failure.kind);
    outcome.code = failure.code;
    outcome.title = failure.title;
    outcome.text = Trimmed(failure.text);
    if (qel::commands::IsNoWriter(failure)) {
        outcome.text = Say(Text::kNoWriter, options_.language, {options_.variant->product});
    } else if (qel::commands::IsLinkCode(failure.code)) {
        const std::string what = outcome.text.empty() ? std::string("USB error") : outcome.text;
        outcome.text =
            Say(Text::kLinkFailed, options_.language, {std::to_string(failure.code), what});
    } else if (outcome.text.empty()) {
        outcome.text =
            Trimmed(WriterErrorText(failure.code, options_.language, options_.variant->product));
    }
    return outcome;
}

Outcome Session::Follow(qel::commands::RequestTracker& tracker, const RecordHandler& onRecord) {
    using qel::commands::Next;
    Record record;
    for (;;) {
        // A false NextRecord is told apart by Interrupted: a signal gives Stopped, anything else a
        // timeout.
        if (!NextRecord(record)) return Interrupted() ? Stopped() : TimedOut();
        // AwaitingReset is read before OnRecord, so the record that ends the reset stage, like
        // those before it, is not passed to onRecord.
        const bool reset = tracker.AwaitingReset();
        const qel::commands::Step step = tracker.OnRecord(record);
        if (step.next != Next::kIgnore && !reset && onRecord) onRecord(record);
        switch (step.next) {
            // The request is posted only here for Run; a post the library refuses ends with
            // NotPosted carrying its code.
            case Next::kSendRequest:
                if (const uint32_t posted = qel::commands::SendRequest(*block_, tracker.request());
                    posted != QelOK)
                    return NotPosted(tracker.request(), posted);
                break;
            case Next::kStartPoll:
                qel::commands::StartPoll(*block_);
                break;
            case Next::kDone:
                return Outcome{};
            case Next::kFailed:
                return Failure(step.outcome);
            case Next::kIgnore:
            case Next::kContinue:
                break;
        }
    }
}

// A request with only a name and the reset state, followed with no record handler.
Outcome Session::Reset() {
    Request reset;
    reset.name = "reset";
    reset.state = QelSEQ_RESET;
    qel::commands::SendReset(*block_);
    // The reset alone: the tracker's reset stage ends it, so it runs as a request of its own.
    qel::commands::RequestTracker tracker(reset, false);
    return Follow(tracker, {});
}

// The deadline spans all attempts and the waiting note goes out at most once; when another 500 ms
// pause would pass the deadline, the last busy outcome is returned with the timeout text wrapped
// around it.
Outcome Session::WhileBusy(const std::function<Outcome()>& attempt) {
    const auto deadline = std::chrono::steady_clock::now() + options_.timeout;
    bool told = false;
    for (;;) {
        if (Interrupted()) return Stopped();
        Outcome outcome = attempt();
        if (!IsBusy(outcome)) return outcome;
        if (!told && options_.note) {
            options_.note(Say(Text::kWriterBusyWaiting, options_.language));
            told = true;
        }
        if (std::chrono::steady_clock::now() + kBusyRetry > deadline) {
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(options_.timeout);
            outcome.text = Say(Text::kWriterBusy, options_.language,
                               {std::to_string(seconds.count()), outcome.text});
            return outcome;
        }
        // The writer refused the request, so nothing was started: asking again is safe.
        const auto pause = std::chrono::steady_clock::now() + kBusyRetry;
        // The pause is slept in 100 ms slices so a signal cuts it short; the next loop turn then
        // returns Stopped.
        while (std::chrono::steady_clock::now() < pause && !Interrupted())
            std::this_thread::sleep_for(kWaitSlice);
    }
}

Outcome Session::Command(const Request& request, const RecordHandler& onRecord) {
    return WhileBusy([&] { return CommandOnce(request, onRecord); });
}

Outcome Session::Run(const Request& request, const RecordHandler& onRecord) {
    return WhileBusy([&] { return RunOnce(request, onRecord); });
}

Outcome Session::CommandOnce(const Request& request, const RecordHandler& onRecord) {
    // A request that was not queued gets no record: waiting for one would only time out.
    if (const uint32_t posted = qel::commands::SendRequest(*block_, request); posted != QelOK)
        return NotPosted(request, posted);
    qel::commands::RequestTracker tracker(request, false);
    return Follow(tracker, onRecord);
}

Outcome Session::RunOnce(const Request& request, const RecordHandler& onRecord) {
    // Nothing is posted here: Follow posts the request when the tracker answers kSendRequest after
    // the reset.
    qel::commands::SendReset(*block_);
    qel::commands::RequestTracker tracker(request, true);
    return Follow(tracker, onRecord);
}

void Session::RequestDeviceInformation() {
    QelGetDeviceInfo(block_, 0);
}

// Allocated once on first use and its pointer stored in the block; the vector is only assigned
// while empty, so the pointer stays put for the session's life.
uint8_t* Session::UploadBuffer() {
    if (upload_.empty()) {
        upload_.assign(QelUPLOAD_BUFFER_SIZE, 0);
        block_->UploadBuffer = upload_.data();
    }
    return upload_.data();
}

uint8_t* Session::ReadBuffer() {
    if (read_.empty()) {
        read_.assign(QelREAD_BUFFER_SIZE, 0);
        block_->ReadBuffer = read_.data();
    }
    return read_.data();
}

// Each call replaces the held bytes, so a pointer from an earlier call no longer points at live
// data; the block is repointed at the new bytes.
uint8_t* Session::HoldImage(std::vector<uint8_t> bytes) {
    image_ = std::move(bytes);
    block_->ImageBuffer = image_.data();
    return image_.data();
}

uint8_t* Session::HoldFirmware(std::vector<uint8_t> bytes) {
    firmware_ = std::move(bytes);
    block_->FirmwareImage = firmware_.data();
    return firmware_.data();
}

}  // namespace qelcli
