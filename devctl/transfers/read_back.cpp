// Read-back: the target's flash content comes through the writer into ReadBuffer. After the
// request the writer sends its frames on its own; the last one has the head 0x0F and carries
// the target's verdict.
#include <array>
#include <cstring>

#include "devctl/variant.h"
#include "messages/messages.h"
#include "ops/button_mask.h"
#include "session/session_internals.h"
#include "transfers/block_progress.h"
#include "transfers/link_io.h"
#include "transfers/records.h"
#include "transfers/steps.h"
#include "transfers/writer_status.h"

namespace qel::transfers {
namespace {

constexpr const char* kTitle = "Read ...";
constexpr const char* kPrefix = "Read Command ...";
constexpr const char* kRefusalTitle = "Read failure";
constexpr size_t kStatusAnswerSize = 6;
constexpr uint8_t kTargetErrorFlag = 0x1F;
constexpr uint32_t kLastTargetCode = 45;
// The writer streams the range of its setting, which may be longer than ReadLength. Its frames
// are taken up to the end frame so that none is left on the link for the next command; a stream
// longer than the buffer can hold is refused.
constexpr uint32_t kMaxFrames = QelREAD_BUFFER_SIZE / QelIMAGE_BLOCK + 1;

// The socket whose target is read, or null when ReadSocket names none.
SocketState* ReadSocketEntry(SessionBlock& session) {
    if constexpr (!kGang) return &session.Sockets[0];
    if (session.ReadSocket < 1 || session.ReadSocket > QelSOCKETS) return nullptr;
    return &session.Sockets[session.ReadSocket - 1];
}

struct ReadOutcome {
    uint32_t link = 0;    // failed exchange
    uint32_t target = 0;  // target error code of the end frame
};

// Frames after an accepted request: data until the end frame.
ReadOutcome ReceiveFrames(SessionBlock& session, SocketState& socket) {
    const uint32_t blocks = BlockCount(session.ReadLength);
    ReadProgress progress(blocks);
    uint32_t shown = 0;
    std::array<uint8_t, frame::kDataFrameSize> frame;
    session.ReadCount = 0;
    for (uint32_t index = 0; index < kMaxFrames; ++index) {
        if (uint32_t r = frame::ReadFixed(session, frame)) return {r, 0};
        const uint8_t* payload = frame.data() + frame::kHeaderSize;
        // The buffer's size bounds the copy, whatever the writer keeps sending.
        if (session.ReadCount + QelIMAGE_BLOCK <= QelREAD_BUFFER_SIZE) {
            std::memcpy(session.ReadBuffer + session.ReadCount, payload, QelIMAGE_BLOCK);
            session.ReadCount += QelIMAGE_BLOCK;
        }
        if (frame[0] == CMD_END) {
            const uint32_t code = payload[0] == kTargetErrorFlag ? payload[1] : 0;
            socket.Active = 0;
            socket.SocketError = code;
            socket.Done = 1;
            return {0, code};
        }
        const uint32_t percent = progress.AfterFrame(index);
        if (percent != shown) PostProgress(session, kTitle, kPrefix, percent);
        shown = percent;
    }
    return {QelERR_BAD_LENGTH, 0};
}

void ClearResults(SocketState& socket) {
    socket.Done = 0;
    socket.Active = 0;
    socket.SocketPercent = 0;
    socket.SocketError = 0;
}

uint32_t ReportTargetFailure(SessionBlock& session, uint32_t code) {
    const bool english = English(session);
    return PostFailure(session, code > kLastTargetCode ? QelERR_SHORT_READ : code, session.DstSts,
                       messages::FixedText(messages::Fixed::ErrorNoticeTitle, english),
                       messages::FixedText(messages::Fixed::TargetCommFailure, english));
}

}  // namespace

uint32_t ReadBackStep(SessionBlock& session) {
    SocketState* socket = ReadSocketEntry(session);
    if (!socket || !session.ReadBuffer || session.ReadLength == 0 ||
        session.ReadLength > QelREAD_BUFFER_SIZE)
        return EndOperation(session,
                            PostFailure(session, QelERR_BAD_LENGTH, session.DstSts, kRefusalTitle));
    ops::SetButtonMask(session, 1);

    FrameBuffer frames;
    uint8_t answer[kStatusAnswerSize];
    const uint8_t socketNumber[] = {session.ReadSocket};
    const auto argument =
        kGang ? std::span<const uint8_t>(socketNumber) : std::span<const uint8_t>();
    if (uint32_t r = Exchange(session, frames, CMD_READ, argument, answer))
        return EndOperation(session, ReportTargetFailure(session, r));
    // This request's own status decides, not whatever an earlier command left in WriterResult.
    session.WriterResult = StatusOf(answer);
    if (session.WriterResult != kAccepted) {
        ClearResults(*socket);
        return EndOperation(
            session, PostFailure(session, session.WriterResult, session.DstSts, kRefusalTitle));
    }

    const ReadOutcome outcome = ReceiveFrames(session, *socket);
    if (outcome.link == QelERR_BAD_LENGTH)
        return EndOperation(session,
                            PostFailure(session, QelERR_BAD_LENGTH, session.DstSts, kRefusalTitle));
    if (outcome.link) return EndOperation(session, ReportTargetFailure(session, outcome.link));
    if (outcome.target) return EndOperation(session, ReportTargetFailure(session, outcome.target));
    PostNote(session, "Read Completion", "Read Command Completion", 100, session.DstSts);
    return EndOperation(session, QelOK);
}

}  // namespace qel::transfers
