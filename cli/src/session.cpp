#include "session.h"

#include <cstring>

#include "code_texts.h"
#include "failure_class.h"
#include "ui_texts.h"

namespace qelcli {
namespace {

// The request number of the progress poll, as the application's table gives it.
constexpr uint32_t kPollNumber = 26;

std::string FieldText(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

}  // namespace

std::unique_ptr<Session> Session::Open(const Options& options) {
    std::unique_ptr<Session> session(new Session());
    session->options_ = options;
    session->block_ = QelFlshOpen(session->notifier_.get(), QelWM_SESSION_NOTIFY,
                                  std::string(options.variant->program).c_str());
    if (!session->block_) return nullptr;
    session->block_->EnglishMessages = options.language == Language::kEnglish ? 1 : 0;
    return session;
}

Session::~Session() {
    QelFlshClose(block_);
}

bool Session::Next(Record& record) {
    if (!notifier_->Wait(QelWM_SESSION_NOTIFY, options_.timeout)) return false;
    ProgressRecord* raw = QelFlshGetProg(block_);
    if (!raw) return false;
    record.title = FieldText(raw->Title, sizeof raw->Title);
    record.text = FieldText(raw->Text, sizeof raw->Text);
    record.seq = raw->Seq;
    record.err = raw->Err;
    record.dstSts = raw->DstSts;
    record.dstCmd = raw->DstCmd;
    record.val = raw->Val;
    record.max = raw->Max;
    record.final = raw->Final;
    // The library does not clear these fields when it reuses a ring slot: clearing them once
    // read keeps a later record in this slot from showing them again.
    raw->Final = 0;
    raw->DstSts = 0;
    raw->DstCmd = 0;
    return true;
}

Outcome Session::TimedOut() const {
    Outcome outcome;
    outcome.exit = ExitCode::kLinkFailure;
    outcome.timedOut = true;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(options_.timeout);
    outcome.text = Say(Text::kNoAnswer, options_.language, {std::to_string(seconds.count())});
    return outcome;
}

Outcome Session::Failure(const Record& record) const {
    Outcome outcome;
    outcome.exit = ClassifyFailure(record.seq, record.err);
    outcome.code = record.err;
    outcome.title = record.title;
    outcome.text = Trimmed(record.text);
    const bool opening = record.seq == QelSEQ_RESET || record.seq == QelSEQ_IDLE;
    if (opening && record.err == QelERR_NO_WRITER) {
        outcome.text = Say(Text::kNoWriter, options_.language, {options_.variant->product});
    } else if (IsLinkCode(record.err)) {
        const std::string what = outcome.text.empty() ? std::string("USB error") : outcome.text;
        outcome.text =
            Say(Text::kLinkFailed, options_.language, {std::to_string(record.err), what}) + " " +
            Say(Text::kLinkHint, options_.language);
    } else if (outcome.text.empty()) {
        outcome.text =
            Trimmed(WriterErrorText(record.err, options_.language, options_.variant->product));
    }
    return outcome;
}

Outcome Session::Follow(const Request& request, const RecordHandler& onRecord) {
    bool pollStarted = false;
    bool secondCompletionDue = false;
    Record record;
    for (;;) {
        if (!Next(record)) return TimedOut();
        // A request refused on entry (link closed) leaves the worker idle: its one record
        // carries the idle state.
        if (record.seq == QelSEQ_IDLE && record.Ends() && record.err != 0) return Failure(record);
        const bool mine =
            record.seq == request.state || (request.device && record.seq == QelSEQ_PROGRESS);
        if (!mine) continue;  // the tail of an earlier operation
        if (onRecord) onRecord(record);
        if (!record.Ends()) {
            // The command's start record (it carries the request number) asks for the poll.
            if (request.device && !pollStarted && record.seq == request.state &&
                record.dstSts == request.number) {
                pollStarted = true;
                block_->DstSts = kPollNumber;
                QelProgress(block_, 0);
            }
            continue;
        }
        if (record.err != 0) return Failure(record);
        if (request.device && record.seq != QelSEQ_PROGRESS) continue;
        // A successful end announced with Final set is followed by one more closing record;
        // the next request must wait for it, or the worker would drop it as posted too early.
        if (record.final != 0 && !secondCompletionDue) {
            secondCompletionDue = true;
            continue;
        }
        return Outcome{};
    }
}

Outcome Session::Reset() {
    // The 28-byte set-up record: the library keeps three of its values but no operation reads
    // them, so a zero record serves.
    static const uint8_t kSetup[28] = {};
    Request reset;
    reset.name = "reset";
    reset.state = QelSEQ_RESET;
    QelFlshReset(block_, kSetup);
    return Follow(reset, {});
}

Outcome Session::Command(const Request& request, const RecordHandler& onRecord) {
    block_->DstSts = request.number;
    if (request.device) block_->CompletionTag = request.number;
    // A request that was not queued gets no record: waiting for one would only time out.
    if (const uint32_t posted = request.post(block_); posted != QelOK) {
        Outcome outcome;
        outcome.exit = ExitCode::kLinkFailure;
        outcome.code = posted;
        outcome.text = Say(Text::kSessionOpenFailed, options_.language, {request.name});
        return outcome;
    }
    return Follow(request, onRecord);
}

Outcome Session::Run(const Request& request, const RecordHandler& onRecord) {
    Outcome reset = Reset();
    if (!reset.ok()) return reset;
    return Command(request, onRecord);
}

void Session::RequestDeviceInformation() {
    QelGetDeviceInfo(block_, 0);
}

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
