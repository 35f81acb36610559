// Image upload and image information upload: the stored image, or only its name, time stamp
// and CRC, come back from the writer.
#include <algorithm>
#include <array>
#include <cstring>

#include "ops/button_mask.h"
#include "transfers/block_progress.h"
#include "transfers/link_io.h"
#include "transfers/records.h"
#include "transfers/steps.h"
#include "transfers/writer_status.h"
#include "util/byte_io.h"

namespace qel::transfers {
namespace {

constexpr const char* kUploadTitle = "HEX File Upload ...";
constexpr const char* kUploadPrefix = "HEX File Upload Command ...";
constexpr const char* kUploadFailure = "HEX File upload failure";
constexpr const char* kInfoFailure = "HEX File Infomation Upload failure";
constexpr size_t kStatusAnswerSize = 6;
constexpr size_t kClosingAnswerSize = 5;
constexpr size_t kStoredInfoItemSize = 23;  // header, timestamp (14), CRC (4), checksum
// An error item stands for a storage read error whatever code it carries.
constexpr uint8_t kNandReadError = 35;

using Item = std::array<uint8_t, frame::kDataFrameSize>;

// Pulls one item; `error` tells an error item (length field 1) from data.
uint32_t Pull(SessionBlock& session, Item& item, std::span<const uint8_t>& payload, bool& error) {
    size_t size = 0;
    if (uint32_t r = PullItem(session, item, size)) return r;
    const auto frame = std::span<const uint8_t>(item.data(), size);
    error = frame::IsErrorItem(frame);
    payload = frame::Payload(frame);
    return QelOK;
}

// Start, end and length from the image information item; false when it is too short.
bool StoreImageInfo(SessionBlock& session, std::span<const uint8_t> payload) {
    ByteReader in(payload);
    in.skip(1);  // option byte
    auto start = in.be32();
    auto end = in.be32();
    auto length = in.be32();
    if (!start || !end || !length) return false;
    session.ImageStartAddress = *start;
    session.ImageEndAddress = *end;
    session.ImageLength = *length;
    session.ImageLengthReceived = *length;
    return true;
}

// Copies one data item into UploadBuffer. Every block but the last carries 512 bytes; the last
// carries the remainder or a padded block, and its unused tail reads 0xFF.
bool StoreBlock(SessionBlock& session, uint32_t offset, std::span<const uint8_t> payload) {
    const uint32_t expected = std::min<uint32_t>(QelIMAGE_BLOCK, session.ImageLength - offset);
    if (payload.size() != QelIMAGE_BLOCK && payload.size() != expected) return false;
    uint8_t* block = session.UploadBuffer + offset;
    std::memcpy(block, payload.data(), payload.size());
    std::memset(block + payload.size(), 0xFF, QelIMAGE_BLOCK - payload.size());
    return true;
}

// Returns 0 or a failure code; the writer's verdict is left in WriterResult.
uint32_t UploadImage(SessionBlock& session, FrameBuffer& frames) {
    uint8_t slot = 0;
    uint8_t answer[kStatusAnswerSize];
    if (uint32_t r =
            Exchange(session, frames, CMD_HEX_UPLOAD, ImageSlotPayload(session, slot), answer))
        return r;
    session.WriterResult = StatusOf(answer);
    if (session.WriterResult != kAccepted) return QelOK;

    Item item;
    std::span<const uint8_t> payload;
    bool error = false;
    for (int header = 0; header < 2; ++header) {  // the stored name (not kept), the information
        if (uint32_t r = Pull(session, item, payload, error)) return r;
        if (error) {
            session.WriterResult = kNandReadError;
            return QelOK;
        }
    }
    if (!StoreImageInfo(session, payload)) return QelERR_SHORT_READ;
    // The writer's length field decides how much it sends; the buffer decides what fits.
    if (session.ImageLength > QelUPLOAD_BUFFER_SIZE) return QelERR_BAD_LENGTH;

    const uint32_t blocks = BlockCount(session.ImageLength);
    const ImageProgress progress(blocks);
    for (uint32_t lead = 1; lead <= progress.LeadPosts(); ++lead)
        PostProgress(session, kUploadTitle, kUploadPrefix, 10 * lead);
    for (uint32_t block = 0; block < blocks; ++block) {
        if (uint32_t r = Pull(session, item, payload, error)) return r;
        if (error) {
            session.WriterResult = kNandReadError;
            return QelOK;
        }
        if (!StoreBlock(session, block * QelIMAGE_BLOCK, payload)) return QelERR_SHORT_READ;
        if (auto percent = progress.AfterBlock(block + 1))
            PostProgress(session, kUploadTitle, kUploadPrefix, *percent);
    }
    if (auto percent = progress.Closing())
        PostProgress(session, kUploadTitle, kUploadPrefix, *percent);

    uint8_t closing[kClosingAnswerSize];
    if (uint32_t r = PullFixedItem(session, closing)) return r;
    session.WriterResult = kAccepted;
    return QelOK;
}

void StoreName(SessionBlock& session, std::span<const uint8_t> payload) {
    const auto* text = reinterpret_cast<const char*>(payload.data());
    const size_t length =
        strnlen(text, std::min(payload.size(), sizeof session.StoredImageName - 1));
    std::memcpy(session.StoredImageName, text, length);
    session.StoredImageName[length] = '\0';
}

// Time stamp and CRC of the stored image. The CRC is the number the download sent, big-endian
// like every number of the image information.
void StoreStoredInfo(SessionBlock& session, std::span<const uint8_t> payload) {
    ByteReader in(payload);
    in.copy(std::span(reinterpret_cast<uint8_t*>(session.ImageTimestamp),
                      sizeof session.ImageTimestamp));
    session.ImageCrc = in.be32().value_or(0);
}

uint32_t UploadInfo(SessionBlock& session, FrameBuffer& frames) {
    uint8_t slot = 0;
    uint8_t answer[kStatusAnswerSize];
    if (uint32_t r =
            Exchange(session, frames, CMD_HEX_INFO, ImageSlotPayload(session, slot), answer))
        return r;
    session.WriterResult = StatusOf(answer);
    if (session.WriterResult != kAccepted) return QelOK;

    Item name;
    if (uint32_t r = PullFixedItem(session, name)) return r;
    std::array<uint8_t, kStoredInfoItemSize> info;
    if (uint32_t r = PullFixedItem(session, info)) return r;
    uint8_t closing[kClosingAnswerSize];
    if (uint32_t r = PullFixedItem(session, closing)) return r;

    StoreName(session, frame::Payload(name));
    StoreStoredInfo(session, frame::Payload(info));
    session.WriterResult = kAccepted;
    return QelOK;
}

}  // namespace

uint32_t HexUploadStep(SessionBlock& session) {
    if (!session.UploadBuffer)
        return EndOperation(
            session, PostFailure(session, QelERR_BAD_LENGTH, session.DstSts, kUploadFailure));
    ops::SetButtonMask(session, 1);
    FrameBuffer frames;
    if (uint32_t r = UploadImage(session, frames))
        return EndOperation(session, PostFailure(session, r, session.DstSts, kUploadFailure));
    if (session.WriterResult != kAccepted)
        return EndOperation(
            session, PostFailure(session, session.WriterResult, session.DstSts, kUploadFailure));
    const uint32_t release = session.DefaultSetPresent == 1 ? ops::SetButtonMask(session, 0) : 0;
    PostDoubleCompletion(session, "HEX File Upload Completion",
                         "HEX File Upload Command Completion");
    return EndOperation(session, release);
}

uint32_t HexInfoStep(SessionBlock& session) {
    FrameBuffer frames;
    if (uint32_t r = UploadInfo(session, frames))
        return EndOperation(session, PostFailure(session, r, session.DstSts, kInfoFailure));
    if (session.WriterResult != kAccepted)
        return EndOperation(
            session, PostFailure(session, session.WriterResult, session.DstSts, kInfoFailure));
    PostDoubleCompletion(session, "HEX File Infomation Upload Completion",
                         "HEX File Infomation Upload Command Completion");
    return EndOperation(session, QelOK);
}

}  // namespace qel::transfers
