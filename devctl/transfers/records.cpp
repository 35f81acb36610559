/*
 * Builds the records a transfer posts through the worker's pending record. Every post first runs
 * Prepare, which sets the title, DstCmd and Final and copies DstSts, and then worker::Post fills
 * the value, maximum and text. Progress values are capped at 99 so that only completion and
 * failure records reach 100. FailureText picks a failure's text in a fixed order: the fixed link
 * texts first, then the library's own table, then the writer's error texts.
 */
#include "transfers/records.h"

#include <algorithm>

#include "messages/messages.h"
#include "session/session_internals.h"
#include "worker/progress.h"

namespace qel::transfers {
namespace {

// Cap on intermediate progress: a caller passing 100 still gets Val 99.
constexpr uint32_t kLastProgressValue = 99;

// Texts of the library's own refusals (codes the writer never sends).
struct OwnText {
    uint32_t code;
    const char* english;
    const char* japanese;
};

// Searched before messages::WriterErrorText, so a code listed here takes its text from this table.
constexpr OwnText kOwnTexts[] = {
    {QelERR_BAD_LENGTH,
     "The transfer does not fit its buffer: check the file size and the writer's stored file.",
     "転送データがバッファに収まりません。ファイルサイズとライタの保存ファイルを確認して下さい。"},
};

// Must run before worker::Post: it overwrites each field the reader checks, so nothing from an
// earlier record survives.
void Prepare(SessionBlock& session, const char* title, uint32_t dstCmd, uint32_t final) {
    ProgressRecord& record = worker::Pending(session);
    worker::SetTitle(session, title);
    record.DstCmd = dstCmd;
    record.Final = final;
    worker::CopyDstSts(session);
}

}  // namespace

void PostProgress(SessionBlock& session, const char* title, const char* prefix, uint32_t percent) {
    Prepare(session, title, 0, 0);
    // Only Val is capped, not the text: percent 100 posts Val 99 with the text prefix followed by
    // "100 %".
    worker::Post(session, 0, std::min(percent, kLastProgressValue), 100, "%s%u %%", prefix,
                 percent);
}

void PostNote(SessionBlock& session, const char* title, const char* text, uint32_t percent,
              uint32_t dstCmd) {
    Prepare(session, title, dstCmd, 0);
    worker::Post(session, 0, percent, 100, "%s", text);
}

void PostDoubleCompletion(SessionBlock& session, const char* title, const char* text) {
    for (uint32_t final : {1u, 0u}) {
        Prepare(session, title, 0, final);
        worker::Post(session, 0, 100, 100, "%s", text);
    }
}

uint32_t PostFailure(SessionBlock& session, uint32_t code, uint32_t dstCmd, const char* title) {
    return PostFailure(session, code, dstCmd, title, FailureText(code, English(session)));
}

uint32_t PostFailure(SessionBlock& session, uint32_t code, uint32_t dstCmd, const char* title,
                     const char* text) {
    // Final is cleared here because ReportFailure is given no Final value.
    worker::Pending(session).Final = 0;
    worker::ReportFailure(session, code, dstCmd, title, text);
    return code;
}

bool IsLinkFailure(uint32_t code) {
    return code == QelERR_SHORT_WRITE || code == QelERR_SHORT_READ || code == QelERR_READ_FAILED ||
           code == QelERR_LINK_CLOSED;
}

const char* FailureText(uint32_t code, bool english) {
    using messages::Fixed;
    // Link codes are matched before the tables, so their text is always the fixed communication or
    // USB text.
    if (code == QelERR_SHORT_READ || code == QelERR_READ_FAILED)
        return messages::FixedText(Fixed::TargetCommFailure, english);
    if (code == QelERR_SHORT_WRITE || code == QelERR_LINK_CLOSED)
        return messages::FixedText(Fixed::UsbError, english);
    for (const OwnText& row : kOwnTexts)
        if (row.code == code) return english ? row.english : row.japanese;
    return messages::WriterErrorText(code, english);
}

uint32_t EndOperation(SessionBlock& session, uint32_t result) {
    // Clearing StepPending ends the step. The result passes through unchanged, so callers can wrap
    // PostFailure's return in this call.
    session.StepPending = 0;
    return result;
}

}  // namespace qel::transfers
