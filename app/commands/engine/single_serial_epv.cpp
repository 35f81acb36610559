/*
 * Runs the single writer's serial-number EPV one press at a time. Press checks the dialog's
 * fields, arms the serial numbers in the session and posts a reset. A RequestTracker then turns
 * each record fetched in OnNotify into the next step: send the request, start the progress poll,
 * finish or fail. After a success the value is stepped with NextSingleSerial and written to both
 * the session and the value field. While tracker_ is set a run is in flight and further presses
 * are ignored; Finish clears it, zeroes DstSts and re-enables the buttons.
 */
#include "single_serial_epv.h"

#include <commands/request_inputs.h>
#include <result_texts.h>

#include <cstdio>

#include "notification_redirect.h"

namespace qelshell {
namespace {

using qel::commands::Next;
using qel::commands::Record;
using qel::commands::RequestKind;

// The target holds data where the blank check expected erased flash.
constexpr uint32_t kNotBlankCode = 40;

// The two fixed messages of the dialog, each in both languages.
struct SingleTexts {
    Bilingual noSession;
    Bilingual resetFailed;
};

constexpr SingleTexts kTexts{
    {"It is thread injustice", "スレッド不正"},
    {"Please Setup Device.", "デバイスのセットアップを行って下さい。"},
};

}  // namespace

// For code 40 only the target status text is returned. Any other code gives the record's text
// followed by the code in at least two hex digits: err 0x1f gives "<text> [Error Code : 1f]". Text
// longer than the 600-byte buffer is cut off.
std::string SingleSerialFailureText(const Record& record, Language language) {
    if (record.err == kNotBlankCode) {
        return qel::messages::TargetStatusText(kNotBlankCode, language == Language::English);
    }
    char text[600];
    std::snprintf(text, sizeof text, "%s [Error Code : %02x]", record.text.c_str(),
                  unsigned(record.err));
    return text;
}

// Builds a plan with address 0 around the current value and lets NextSerial take one step in the
// counting direction; the result is narrowed back to 32 bits.
uint32_t NextSingleSerial(uint32_t value, uint8_t size, bool down) {
    const qel::commands::SerialPlan plan{0, size, value, down};
    return uint32_t(qel::commands::NextSerial(plan, value));
}

SingleSerialEpv::SingleSerialEpv(SessionBlock* session, uint32_t addressLimit, const char* product,
                                 Language language, SingleSerialView& view, MessageBoxes& boxes)
    : session_(session),
      addressLimit_(addressLimit),
      product_(product),
      language_(language),
      view_(view),
      boxes_(boxes) {}

void SingleSerialEpv::Press(const SerialForm& form) {
    // A run is already in flight, so a second press is ignored until Finish.
    if (tracker_) return;
    SerialForm checked = form;
    // A size index outside 0..2 falls back to 0 before the form is checked.
    if (checked.sizeIndex < 0 || checked.sizeIndex > 2) checked.sizeIndex = 0;
    const auto accepted = AcceptSerialForm(checked, addressLimit_);
    if (const SerialFault* fault = std::get_if<SerialFault>(&accepted)) {
        boxes_.Show(BoxIcon::Error, SerialWarningCaption(language_),
                    SerialFaultText(*fault, language_));
        return;
    }
    // The accepted settings are kept even when there is no session to send them to.
    settings_ = std::get<SerialSettings>(accepted);
    if (!session_) {
        boxes_.Show(BoxIcon::Warning, product_, kTexts.noSession.In(language_));
        return;
    }
    // Written only once every field passed: a refused press leaves the session as it was.
    qel::commands::ArmSerialNumbers(
        *session_, {settings_.address, settings_.size, settings_.dataLow, settings_.down}, false);
    const auto request = qel::commands::RequestFor(RequestKind::kSerialEpv, false);
    // No request for this kind: the press ends silently and the buttons stay enabled.
    if (!request) return;
    view_.EnableButtons(false);
    // The tracker is set up before the reset is posted so it is waiting for the reset's records.
    // When posting fails it is dropped again and the buttons return.
    tracker_.emplace(*request, true);
    if (const uint32_t posted = qel::commands::SendReset(*session_); posted != QelOK) {
        tracker_.reset();
        boxes_.Show(BoxIcon::Error, product_, kTexts.resetFailed.In(language_));
        view_.EnableButtons(true);
    }
}

void SingleSerialEpv::OnNotify(uint32_t message) {
    // Other messages, or a dialog without a session, are ignored. Each notification fetches
    // exactly one record.
    if (message != kSerialEpvDialogMessage || !session_) return;
    Record record;
    if (!qel::commands::FetchRecord(*session_, record)) return;
    // Status and progress follow every record, even when no run is tracked.
    view_.ShowStatusLine(record.title);
    view_.ShowProgress(int(record.val));
    if (!tracker_) return;

    // This is read before OnRecord, which may move past the reset. It decides whether a failure
    // shows the reset message or the record's own text.
    const bool duringReset = tracker_->AwaitingReset();
    const qel::commands::Step step = tracker_->OnRecord(record);
    switch (step.next) {
        case Next::kSendRequest:
            if (qel::commands::SendRequest(*session_, tracker_->request()) != QelOK) {
                boxes_.Show(BoxIcon::Error, product_, kTexts.resetFailed.In(language_));
                Finish();
            }
            break;
        case Next::kStartPoll:
            qel::commands::StartPoll(*session_);
            break;
        case Next::kDone:
            // The next value is derived from the session's SerialValue, not from
            // settings_.dataLow, and is stored in both. It is shown as lowercase hex without
            // leading zeros: 0x1a shows as "1a".
            settings_.dataLow =
                NextSingleSerial(session_->SerialValue, settings_.size, settings_.down);
            session_->SerialValue = settings_.dataLow;
            {
                char value[16];
                std::snprintf(value, sizeof value, "%x", unsigned(settings_.dataLow));
                view_.ShowValue(value);
            }
            Finish();
            break;
        case Next::kFailed:
            // A link failure sets linkLost_; nothing here clears it again.
            if (step.outcome.kind == qel::commands::OutcomeKind::kLinkFailure) linkLost_ = true;
            boxes_.Show(BoxIcon::Error, product_,
                        duringReset ? std::string(kTexts.resetFailed.In(language_))
                                    : SingleSerialFailureText(record, language_));
            view_.ShowProgress(0);  // a failed run must not look finished
            Finish();
            break;
        case Next::kIgnore:
        case Next::kContinue:
            break;
    }
}

void SingleSerialEpv::Finish() {
    tracker_.reset();
    // Finish is only reached after the session was checked, so session_ is not null here.
    session_->DstSts = 0;
    view_.EnableButtons(true);
}

}  // namespace qelshell
