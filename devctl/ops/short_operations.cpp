// Operations that are one short exchange: reset, build number, start-button information,
// button mask, quit, and the stored image's checksum.
#include <cstring>

#include "devctl/variant.h"
#include "messages/messages.h"
#include "ops/button_mask.h"
#include "ops/steps.h"
#include "session/exchange.h"
#include "session/link.h"
#include "session/session_internals.h"
#include "util/byte_io.h"
#include "worker/progress.h"

namespace qel::ops {
namespace {

constexpr size_t kStatusAnswerSize = 6;
constexpr size_t kTwoByteAnswerSize = 7;

bool IsUsbError(uint32_t code) {
    return code == QelERR_SHORT_WRITE || code == QelERR_SHORT_READ || code == QelERR_READ_FAILED ||
           code == QelERR_LINK_CLOSED;
}

// Sends a request and reads its answer, judging both (the send result first).
uint32_t Exchange(SessionBlock& session, uint8_t code, std::span<const uint8_t> payload,
                  std::span<uint8_t> answer) {
    uint32_t sent = frame::SendRequest(session, code, payload);
    uint32_t read = frame::ReadFixed(session, answer);
    return sent ? sent : read;
}

}  // namespace

uint32_t ResetStep(SessionBlock& session) {
    if (!session::LinkIsOpen(session)) return QelERR_LINK_CLOSED;
    worker::CopyDstSts(session);
    worker::Post(session, 0, 100, 100, "RESET Command Completion");
    return QelOK;
}

uint32_t BuildNumberStep(SessionBlock& session) {
    uint8_t answer[kTwoByteAnswerSize];
    const uint32_t r = Exchange(session, CMD_BUILD_NO, {}, answer);
    if (r == QelOK) session.BuildNumber = uint16_t(answer[3] << 8 | answer[4]);
    worker::CopyDstSts(session);
    worker::SetTitle(session, "Build No Completion");
    worker::Post(session, r, 100, 100, "Build No Command Completion");
    return r;
}

uint32_t StartButtonInfoStep(SessionBlock& session) {
    // The build-number answer is seven bytes; reading only six would leave one in the stream
    // and shift every later answer.
    uint8_t answer[kTwoByteAnswerSize];
    const uint32_t r = Exchange(session, CMD_BUILD_NO, {}, answer);
    if (r == QelOK) session.StartButtonInfo = answer[frame::kHeaderSize];
    worker::CopyDstSts(session, true);
    if (IsUsbError(r)) {
        const char* usbError = messages::FixedText(messages::Fixed::UsbError, true);
        worker::SetTitle(session, usbError);
        worker::Post(session, r, 100, 100, "%s", usbError);
    } else {
        worker::SetTitle(session, "");
        worker::Post(session, 0, 100, 100, "%s", "");
    }
    return r;
}

uint32_t ButtonMaskStep(SessionBlock& session) {
    const uint32_t r = SendButtonMask(session);
    worker::CopyDstSts(session, true);
    worker::SetTitle(session, "Button mask Completion");
    worker::Post(session, r, 100, 100, "Button mask Completion");
    return r;
}

uint32_t QuitStep(SessionBlock& session) {
    const uint32_t r = frame::SendRequest(session, CMD_QUIT);
    worker::CopyDstSts(session);
    worker::SetTitle(session, "Quit Completion");
    worker::Post(session, r, 100, 100, "Quit Command Completion");
    return r;
}

uint32_t StoredChecksumStep(SessionBlock& session) {
    const bool english = English(session);
    SetButtonMask(session, 1);
    // Read by its length field: a refusal is a shorter status frame, and a fixed-length read
    // would only see it as a time-out.
    uint8_t answer[kTwoByteAnswerSize];
    const uint8_t payload[] = {session.ActiveSetNumber};
    frame::SendRequest(session, CMD_CHECKSUM, payload);
    size_t size = 0;
    const uint32_t r = frame::ReadVariable(frame::Port(session), answer, size);
    const char* title = messages::FixedText(messages::Fixed::ChecksumFailureTitle, english);
    if (r != QelOK) {
        worker::ReportFailure(session, r, 6, title,
                              messages::FixedText(messages::Fixed::TargetCommFailure, english));
        return r;
    }
    const uint16_t length = frame::PayloadLength(std::span(answer, size));
    if (length == 2) {
        session.WriterResult = 1;
        std::memcpy(&session.StoredImageChecksum, answer + frame::kHeaderSize, 2);
        worker::CopyDstSts(session);
        worker::Post(session, 0, 100, 100, "Check Sum Command Completion");
        return QelOK;
    }
    // A status frame carries the writer's refusal (e.g. no image stored); anything else is an
    // answer of unexpected content.
    const uint8_t status = answer[frame::kHeaderSize];
    session.WriterResult = length == 1 && status != 1 ? status : uint8_t(QelERR_UNEXPECTED);
    worker::ReportFailure(session, session.WriterResult, 6, title,
                          messages::WriterErrorText(session.WriterResult, english));
    return session.WriterResult;
}

}  // namespace qel::ops
