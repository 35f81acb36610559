// Images: download (name frame, information frame, data frames, end), upload and the stored
// image's information.
#include <memory>

#include "answers.h"
#include "devctl/qel.h"
#include "model.h"
#include "sim/bytes.h"
#include "sim/checksums.h"
#include "writer_codes.h"

namespace sim {
namespace {

// Data block size; upload items are padded to it with 0xFF.
constexpr size_t kBlock = 512;
constexpr size_t kMaxNameFrame = 512;

// Name items are 512 bytes, NUL-padded: never the one-byte length of an error item.
std::vector<uint8_t> NameItem(uint8_t head, const std::string& name) {
    ByteWriter payload;
    // At most 511 characters are kept, so the 512-byte item always ends with a NUL.
    payload.text(name.substr(0, kBlock - 1), kBlock);
    return EncodeFrame(head, payload.take());
}

}  // namespace

std::vector<uint8_t> WriterModel::OnImageDownload(const Request& request) {
    // A fault for frame 0 refuses the request before the slot is even read.
    if (auto code = TakeWriterFault(CMD_HEX_DOWNLOAD, 0)) {
        return Refusal(CMD_HEX_DOWNLOAD, *code, variant_);
    }
    int slot = ImageSlot(request);
    if (!ValidSlot(slot)) return Refusal(CMD_HEX_DOWNLOAD, status::kNoSetting, variant_);
    Push push;
    push.command = CMD_HEX_DOWNLOAD;
    push.slot = slot;
    return StartPush(std::move(push), StatusAnswer(CMD_HEX_DOWNLOAD, status::kOk));
}

// Image frames are not answered: the first is the name, the second the image information,
// the rest the data.
std::vector<uint8_t> WriterModel::OnImageFrame(const Request& request) {
    // A data frame that arrives outside an image download is ignored without an answer.
    if (!push_ || push_->command != CMD_HEX_DOWNLOAD) return {};
    Push& push = *push_;
    ++push.frames;
    // Frame 1 is the name, frame 2 the information and 3 onward the data, so a fault for frame N
    // hits that frame.
    if (auto code = TakeWriterFault(CMD_HEX_DOWNLOAD, push.frames)) push.failure = *code;
    // After a failure, later frames are ignored; the end request reports the failure.
    if (push.failure != 0) return {};
    const auto& payload = request.payload;
    if (push.frames == 1) {
        // An oversized name frame fails the transfer, and the end request reports it as a CRC
        // error.
        if (payload.size() > kMaxNameFrame) push.failure = status::kCrcError;
        push.name.assign(payload.begin(), payload.end());
        push.name = push.name.c_str();  // up to a terminator, if one came along
    } else if (push.frames == 2) {
        // The information is decoded only at its exact size; anything else leaves info empty and
        // fails the transfer.
        if (payload.size() == kImageInfoSize) push.info = ImageInfo::Decode(payload);
        if (!push.info) push.failure = status::kCrcError;
    } else if (push.data.size() + payload.size() > kMaxImageSize) {
        // Bytes past the limit are dropped; the end request then answers image too large.
        push.overflow = true;  // keep counting frames, stop keeping bytes
    } else {
        push.data.insert(push.data.end(), payload.begin(), payload.end());
    }
    return {};
}

std::vector<uint8_t> WriterModel::EndImageDownload() {
    Push& push = *push_;
    auto answer = [](uint8_t status) { return StatusAnswer(CMD_END, status); };
    // Checks run in order: an earlier failure, then size, then an injected CRC error, then the
    // information check.
    if (push.failure != 0) return answer(push.failure);
    // A declared length above the limit is refused even when fewer bytes arrived.
    if (push.overflow || (push.info && push.info->length > kMaxImageSize)) {
        return answer(status::kImageTooLarge);
    }
    if (TakeCrcError()) return answer(status::kCrcError);
    // The image information's length and CRC-32 must describe the data that arrived.
    if (!push.info || push.info->length != push.data.size() ||
        Crc32Bzip2(push.data) != push.info->crc) {
        return answer(status::kCrcError);
    }
    // Name, information and data move into storage; OnEnd clears the push afterwards.
    StoredImage image{std::move(push.name), *push.info, std::move(push.data)};
    // A result from StoreImage that tests true counts as a failed write.
    if (nand_.StoreImage(push.slot, std::move(image))) return answer(status::kNandProgramDefect);
    return answer(status::kOk);
}

std::vector<uint8_t> WriterModel::OnImageUpload(const Request& request) {
    if (auto code = TakeWriterFault(CMD_HEX_UPLOAD, 0))
        return Refusal(CMD_HEX_UPLOAD, *code, variant_);
    int slot = ImageSlot(request);
    if (!ValidSlot(slot)) return Refusal(CMD_HEX_UPLOAD, status::kNoSetting, variant_);
    const StoredImage* stored = nand_.Image(slot);
    if (!stored) return Refusal(CMD_HEX_UPLOAD, status::kNoImage, variant_);
    // An image whose information option is 1 is refused as secured.
    if (stored->info.option == 1) return Refusal(CMD_HEX_UPLOAD, status::kSecuredImage, variant_);
    // A copy is kept, so later changes to the stored slot do not change items still waiting to be
    // pulled.
    auto image = std::make_shared<const StoredImage>(*stored);
    // Rounds up: 1300 bytes give 3 blocks. The last block holds 276 data bytes and 236 bytes of
    // 0xFF.
    size_t blocks = (image->data.size() + kBlock - 1) / kBlock;
    auto item = [image](size_t index) {
        if (index == 0) return NameItem(CMD_HEX_UPLOAD, image->name);
        if (index == 1) return EncodeFrame(CMD_HEX_UPLOAD, image->info.Encode());
        std::vector<uint8_t> block(kBlock, 0xFF);
        size_t offset = (index - 2) * kBlock;
        size_t n = std::min(kBlock, image->data.size() - offset);
        std::copy_n(image->data.begin() + long(offset), n, block.begin());
        return EncodeFrame(CMD_HEX_UPLOAD, block);
    };
    // The items are the name, the information, then the blocks. The OK status is answered now,
    // each next request gets one item, and an empty answer closes the pull.
    return StartPull(CMD_HEX_UPLOAD, 2 + blocks, item, EmptyAnswer(CMD_HEX_UPLOAD),
                     StatusAnswer(CMD_HEX_UPLOAD, status::kOk));
}

// The information item: time stamp (14) and CRC-32 (4), big-endian like every number of the
// image information.
std::vector<uint8_t> WriterModel::OnImageInfo(const Request& request) {
    if (auto code = TakeWriterFault(CMD_HEX_INFO, 0)) return Refusal(CMD_HEX_INFO, *code, variant_);
    int slot = ImageSlot(request);
    if (!ValidSlot(slot)) return Refusal(CMD_HEX_INFO, status::kNoSetting, variant_);
    const StoredImage* stored = nand_.Image(slot);
    if (!stored) return Refusal(CMD_HEX_INFO, status::kNoImage, variant_);
    // Both items are built once here and captured by value for the pull.
    auto name = NameItem(CMD_HEX_INFO, stored->name);
    ByteWriter info;
    // The time stamp fills a 14-byte text field.
    info.text(std::string_view(stored->info.timestamp.data(), stored->info.timestamp.size()), 14);
    info.be32(stored->info.crc);
    auto infoItem = EncodeFrame(CMD_HEX_INFO, info.take());
    return StartPull(
        CMD_HEX_INFO, 2, [name, infoItem](size_t index) { return index == 0 ? name : infoItem; },
        EmptyAnswer(CMD_HEX_INFO), StatusAnswer(CMD_HEX_INFO, status::kOk));
}

}  // namespace sim
