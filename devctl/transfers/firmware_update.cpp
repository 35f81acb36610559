// Firmware update: a firmware image goes to the writer block by block, each block answered.
// The gang writer takes its own firmware (0x02, six-byte answers) or the firmware of its socket
// units (0x2C, answers with the eight socket bytes); the single writer only its own.
#include <algorithm>
#include <array>

#include "devctl/variant.h"
#include "transfers/block_progress.h"
#include "transfers/link_io.h"
#include "transfers/records.h"
#include "transfers/steps.h"
#include "transfers/writer_status.h"

namespace qel::transfers {
namespace {

constexpr const char* kTitle = "Firmware Update ...";
constexpr const char* kPrefix = "Firmware Update Command ...";
constexpr const char* kFailureTitle = "Firmware Update failure";
constexpr uint32_t kSocketUnits = 2;
constexpr size_t kWriterAnswerSize = 6;
constexpr size_t kSocketsAnswerSize = 14;  // status and eight socket bytes

struct Target {
    uint8_t request;
    size_t answerSize;
};

Target TargetOf(const SessionBlock& session) {
    if (kGang && session.FirmwareTarget == kSocketUnits)
        return {CMD_SOCKET_FIRM_UPDATE, kSocketsAnswerSize};
    return {CMD_FIRM_UPDATE, kWriterAnswerSize};
}

// Returns 0 or a link failure; the writer's verdict is left in WriterResult.
uint32_t Update(SessionBlock& session, FrameBuffer& frames) {
    const Target target = TargetOf(session);
    std::array<uint8_t, kSocketsAnswerSize> storage{};
    const auto answer = std::span(storage.data(), target.answerSize);
    if (uint32_t r = Exchange(session, frames, target.request, {}, answer)) return r;
    session.WriterResult = StatusOf(answer);
    if (session.WriterResult != kAccepted) return QelOK;

    const uint32_t length = session.FirmwareLength;
    const uint32_t blocks = BlockCount(length);
    const FirmwareProgress progress(blocks);
    for (uint32_t block = 0; block < blocks; ++block) {
        const uint32_t offset = block * QelIMAGE_BLOCK;
        const uint32_t size = std::min<uint32_t>(QelIMAGE_BLOCK, length - offset);
        if (uint32_t r = frames.SendBlock(session, CMD_DATA_FIRMWARE,
                                          std::span(session.FirmwareImage + offset, size)))
            return r;
        if (uint32_t r = frame::ReadFixed(session, answer)) return r;
        session.WriterResult = StatusOf(answer);
        if (session.WriterResult != kAccepted) return QelOK;
        if (auto percent = progress.AfterBlock(block + 1))
            PostProgress(session, kTitle, kPrefix, *percent);
    }
    PostProgress(session, kTitle, kPrefix, FirmwareProgress::kClosing);

    if (uint32_t r = Exchange(session, frames, CMD_END, {}, answer)) return r;
    session.WriterResult = StatusOf(answer);
    return QelOK;
}

}  // namespace

uint32_t FirmwareUpdateStep(SessionBlock& session) {
    // An empty update would leave the writer without firmware; the loader never makes one
    // larger than its 8 MiB image.
    if (!session.FirmwareImage || session.FirmwareLength == 0 ||
        session.FirmwareLength > QelHEX_ADDRESS_SPACE)
        return EndOperation(session,
                            PostFailure(session, QelERR_BAD_LENGTH, session.DstSts, kFailureTitle));
    FrameBuffer frames;
    if (uint32_t r = Update(session, frames))
        return EndOperation(session, PostFailure(session, r, session.DstSts, kFailureTitle));
    // A refused update must not read as done: the caller reports completion to the operator.
    if (session.WriterResult != kAccepted)
        return EndOperation(
            session, PostFailure(session, session.WriterResult, session.DstSts, kFailureTitle));
    PostDoubleCompletion(session, "Firmware Update Completion",
                         "Firmware Update Command Completion");
    return EndOperation(session, QelOK);
}

}  // namespace qel::transfers
