// Image download: the loaded image goes to the writer's storage. The data frames stream without
// answers; only the request and the end request are acknowledged.
#include <algorithm>
#include <cstring>
#include <vector>

#include "ops/button_mask.h"
#include "transfers/block_progress.h"
#include "transfers/link_io.h"
#include "transfers/records.h"
#include "transfers/steps.h"
#include "transfers/writer_status.h"
#include "util/byte_io.h"

namespace qel::transfers {
namespace {

constexpr const char* kTitle = "HEX File Download ...";
constexpr const char* kPrefix = "HEX File Download Command ...";
constexpr const char* kFailureTitle = "HEX File Download failure";
constexpr size_t kStatusAnswerSize = 6;
constexpr size_t kMaxNameLength = 255;

// The option byte comes first, then start, end, length and CRC as big-endian 32-bit numbers, then
// the raw time stamp. The upload reads start, end and length back in this order after skipping the
// option byte.
std::vector<uint8_t> EncodeImageInfo(const SessionBlock& session) {
    ByteWriter out;
    out.u8(session.ImageOption)
        .be32(session.ImageStartAddress)
        .be32(session.ImageEndAddress)
        .be32(session.ImageLength)
        .be32(session.ImageCrc)
        .bytes(std::span(reinterpret_cast<const uint8_t*>(session.ImageTimestamp),
                         sizeof session.ImageTimestamp));
    return out.take();
}

std::span<const uint8_t> ImageName(const SessionBlock& session) {
    // Caps the name at 255 bytes even when ImageFileName has no terminator.
    const size_t length = strnlen(session.ImageFileName, kMaxNameLength);
    return std::span(reinterpret_cast<const uint8_t*>(session.ImageFileName), length);
}

// One attempt: request, name, information, blocks, end request. Returns 0 or a link failure;
// the writer's verdict is left in WriterResult.
uint32_t DownloadOnce(SessionBlock& session, FrameBuffer& frames) {
    // slot must outlive the span ImageSlotPayload returns, since that span may point into it.
    uint8_t slot = 0;
    uint8_t answer[kStatusAnswerSize];
    if (uint32_t r =
            Exchange(session, frames, CMD_HEX_DOWNLOAD, ImageSlotPayload(session, slot), answer))
        return r;
    session.WriterResult = StatusOf(answer);
    // A refusal returns 0, not a failure code, so the caller can decide on a retry from
    // WriterResult.
    if (session.WriterResult != kAccepted) return QelOK;

    // The name and information frames get no answer, so a failed send is the only error seen here.
    if (uint32_t r = frames.Send(session, CMD_DATA_IMAGE, ImageName(session))) return r;
    if (uint32_t r = frames.Send(session, CMD_DATA_IMAGE, EncodeImageInfo(session))) return r;

    const uint32_t length = session.ImageLength;
    const uint32_t blocks = BlockCount(length);
    const ImageProgress progress(blocks);
    // A zero-length image has 0 blocks and 10 lead posts, so it reports 10 to 100 without sending
    // a block.
    for (uint32_t lead = 1; lead <= progress.LeadPosts(); ++lead)
        PostProgress(session, kTitle, kPrefix, 10 * lead);
    for (uint32_t block = 0; block < blocks; ++block) {
        const uint32_t offset = block * QelIMAGE_BLOCK;
        // With 1300 bytes there are 3 blocks; the last, at offset 1024, holds 276 bytes, which
        // SendBlock pads to a full block.
        const uint32_t size = std::min<uint32_t>(QelIMAGE_BLOCK, length - offset);
        if (uint32_t r = frames.SendBlock(session, CMD_DATA_IMAGE,
                                          std::span(session.ImageBuffer + offset, size)))
            return r;
        if (auto percent = progress.AfterBlock(block + 1))
            PostProgress(session, kTitle, kPrefix, *percent);
    }
    if (auto percent = progress.Closing()) PostProgress(session, kTitle, kPrefix, *percent);

    if (uint32_t r = Exchange(session, frames, CMD_END, {}, answer)) return r;
    session.WriterResult = StatusOf(answer);
    return QelOK;
}

}  // namespace

uint32_t HexDownloadStep(SessionBlock& session) {
    // A null buffer is refused only with a nonzero length; with zero length no block reads it.
    if (!session.ImageBuffer && session.ImageLength != 0)
        return EndOperation(session,
                            PostFailure(session, QelERR_BAD_LENGTH, session.DstSts, kFailureTitle));
    ops::SetButtonMask(session, 1);
    FrameBuffer frames;
    for (uint32_t attempt = 1;; ++attempt) {
        // A link failure ends the step at once. Only a retryable writer verdict repeats the whole
        // attempt, at most kMaxAttempts times.
        if (uint32_t r = DownloadOnce(session, frames))
            return EndOperation(session, PostFailure(session, r, session.DstSts, kFailureTitle));
        if (!IsRetryable(session.WriterResult) || attempt == kMaxAttempts) break;
    }
    // Reached with the last attempt's verdict, whether it was not retryable or the attempts ran
    // out.
    if (session.WriterResult != kAccepted)
        return EndOperation(
            session, PostFailure(session, session.WriterResult, session.DstSts, kFailureTitle));
    // SetButtonMask(session, 0) runs only when DefaultSetPresent is 1, and its result becomes the
    // step's result; otherwise the result is 0.
    const uint32_t release = session.DefaultSetPresent == 1 ? ops::SetButtonMask(session, 0) : 0;
    PostDoubleCompletion(session, "HEX File Download Completion",
                         "HEX File Download Command Completion ");
    return EndOperation(session, release);
}

}  // namespace qel::transfers
