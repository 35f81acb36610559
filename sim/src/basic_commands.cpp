// The start exchange and the short commands: build number, button mask, quit, stored-image
// checksum and the log counters.
#include <algorithm>

#include "answers.h"
#include "devctl/qel.h"
#include "model.h"
#include "sim/bytes.h"
#include "sim/checksums.h"
#include "writer_codes.h"

namespace sim {
namespace {

// Payload length of the identity item: IdentityItem writes the identity text into this many bytes
// and then zeroes the last one.
constexpr size_t kIdentityPayload = 512;
// Fixed lengths of the information item; InformationItem fills zeros after its variable fields up
// to these sizes.
constexpr size_t kGangInformationPayload = 57;
constexpr size_t kSingleInformationPayload = 46;
constexpr size_t kInformationBlock = 14;
// Sent in place of a slot number when the store has no default slot.
constexpr uint8_t kNoDefaultSlot = 0xFF;
// Major version byte reported for a fitted gang socket that SocketFaulty marks.
constexpr uint8_t kFaultVersionByte = 0xEE;

}  // namespace

std::vector<uint8_t> WriterModel::OnStart(const Request&) {
    // An injected writer fault refuses the start with a full-length first answer. Otherwise
    // StartPull gets an item count of two, a generator that yields the identity item for index 0
    // and the information item otherwise, and two OK status answers.
    if (auto code = TakeWriterFault(CMD_START, 0)) return Refusal(CMD_START, *code, variant_);
    return StartPull(
        CMD_START, 2,
        [this](size_t index) { return index == 0 ? IdentityItem() : InformationItem(); },
        StatusAnswer(CMD_START, status::kOk), StatusAnswer(CMD_START, status::kOk));
}

std::vector<uint8_t> WriterModel::IdentityItem() const {
    ByteWriter payload;
    payload.text(identity_, kIdentityPayload);
    auto bytes = payload.take();
    bytes[kIdentityPayload - 1] = 0;  // always terminated
    return EncodeFrame(CMD_START, bytes);
}

// Layouts are described in sim/README.md ("Start exchange").
std::vector<uint8_t> WriterModel::InformationItem() const {
    ByteWriter payload;
    auto defaultSlot = nand_.DefaultSlot();
    // Counts fitted flags only over the first Sockets() entries of fitted_.
    int fittedCount = int(std::count(fitted_.begin(), fitted_.begin() + Sockets(), true));
    payload.u8(status::kOk).u8(uint8_t(fittedCount));
    payload.u8(defaultSlot ? uint8_t(*defaultSlot) : kNoDefaultSlot);
    payload.u8(versions_.writer.major).u8(versions_.writer.minor);
    if (IsGang()) {
        for (int socket = 1; socket <= kGangSockets; ++socket) {
            auto version = versions_.sockets[size_t(socket - 1)];
            if (!fitted_[size_t(socket - 1)]) {
                // An unfitted socket reports 0xFF for both version bytes.
                payload.u8(0xFF).u8(0xFF);
            } else {
                payload.u8(SocketFaulty(socket) ? kFaultVersionByte : version.major)
                    .u8(version.minor);
            }
        }
        // The host copies the build number without conversion: little-endian reads right.
        payload.le16(versions_.build);
        for (int socket = 1; socket <= kGangSockets; ++socket) {
            // The per-socket build numbers are big-endian, unlike the shared little-endian one
            // above, and are zero for an unfitted socket.
            payload.be16(fitted_[size_t(socket - 1)] ? versions_.build : 0);
        }
        payload.text(serial_, kInformationBlock);
        // With the serial taking 14 bytes, the fields come to 5 + 16 + 2 + 16 + 14 = 53 bytes, so
        // 4 zero bytes pad the item to 57.
        payload.fill(0, kGangInformationPayload - payload.size());
    } else {
        payload.le16(versions_.build);
        payload.be32(nand_.Log().ok).be32(nand_.Log().ng);
        payload.text(serial_, kInformationBlock);
        // The single layout is 5 + 2 + 8 + 14 = 29 bytes, so 17 zero bytes pad it to 46.
        payload.fill(0, kSingleInformationPayload - payload.size());
    }
    return EncodeFrame(CMD_START, payload.take());
}

std::vector<uint8_t> WriterModel::OnBuildNumber(const Request&) {
    if (auto code = TakeWriterFault(CMD_BUILD_NO, 0)) return StatusAnswer(CMD_BUILD_NO, *code);
    ByteWriter payload;
    payload.be16(versions_.build);
    auto bytes = payload.take();
    // The start-button poll reads the first byte: it tells of a press while the buttons are free.
    if (startButtonPressed_ && buttonMask_ == 0) {
        // Only the first byte of the big-endian build number is overwritten. The press is
        // consumed, so it is reported once; while the buttons are masked it stays pending.
        bytes[0] = 1;
        startButtonPressed_ = false;
    }
    return EncodeFrame(CMD_BUILD_NO, bytes);
}

std::vector<uint8_t> WriterModel::OnButtonMask(const Request& request) {
    if (auto code = TakeWriterFault(CMD_BUTTON_MASK, 0))
        return StatusAnswer(CMD_BUTTON_MASK, *code);
    // The mask request must carry exactly one byte; any other length is answered as an unknown
    // command and leaves the mask unchanged.
    if (request.payload.size() != 1) return StatusAnswer(CMD_BUTTON_MASK, status::kUnknownCommand);
    buttonMask_ = request.payload[0];
    return StatusAnswer(CMD_BUTTON_MASK, status::kOk);
}

std::vector<uint8_t> WriterModel::OnQuit(const Request&) {
    // Quit gets no answer: the empty vector queues nothing for the host.
    return {};
}

std::vector<uint8_t> WriterModel::OnStoredChecksum(const Request& request) {
    if (auto code = TakeWriterFault(CMD_CHECKSUM, 0)) return StatusAnswer(CMD_CHECKSUM, *code);
    int slot = ImageSlot(request);
    // A slot that ValidSlot rejects gets kNoSetting. A slot without an image, or with an empty
    // one, gets kNoImage.
    if (!ValidSlot(slot)) return StatusAnswer(CMD_CHECKSUM, status::kNoSetting);
    const auto* image = nand_.Image(slot);
    if (!image || image->data.empty()) return StatusAnswer(CMD_CHECKSUM, status::kNoImage);
    // Summed over the range of the slot's setting, so that it equals the device checksum of a
    // target programmed from this image; without a usable setting over the whole image.
    uint32_t start = 0;
    // By default the range is the whole image, with an inclusive end. The empty check above keeps
    // size - 1 from wrapping.
    uint32_t end = uint32_t(image->data.size() - 1);
    if (const auto* setting = nand_.Setting(slot)) {
        auto facts = ReadSetting(*setting);
        if (RangeUsable(facts)) {
            start = facts.rangeStart;
            end = facts.rangeEnd;
        }
    }
    // Range bytes past the image end count as erased 0xFF. For example, a range 0..0x3FF over a
    // 0x200-byte image sums 0x200 image bytes and 0x200 bytes of 0xFF.
    std::vector<uint8_t> range(size_t(end - start) + 1, 0xFF);
    for (size_t i = 0; i < range.size() && start + i < image->data.size(); ++i) {
        range[i] = image->data[start + i];
    }
    ByteWriter payload;
    payload.be16(NegatedSum16(range));
    return EncodeFrame(CMD_CHECKSUM, payload.take());
}

std::vector<uint8_t> WriterModel::OnLogInfo(const Request&) {
    if (auto code = TakeWriterFault(CMD_LOG_INFO, 0)) return StatusAnswer(CMD_LOG_INFO, *code);
    ByteWriter payload;
    const auto& history = nand_.Log().history;
    // Always sends exactly kLogHistorySize big-endian words: a shorter history is padded with
    // zeros and a longer one is cut.
    for (size_t i = 0; i < kLogHistorySize; ++i) payload.be16(i < history.size() ? history[i] : 0);
    return EncodeFrame(CMD_LOG_INFO, payload.take());
}

std::vector<uint8_t> WriterModel::OnLogClear(const Request&) {
    if (auto code = TakeWriterFault(CMD_LOG_CLEAR, 0)) return StatusAnswer(CMD_LOG_CLEAR, *code);
    // A non-empty result from StoreLog means the zeroed counters were not stored, and the host
    // then gets kNandProgramDefect.
    if (nand_.StoreLog(LogCounters{}))
        return StatusAnswer(CMD_LOG_CLEAR, status::kNandProgramDefect);
    return StatusAnswer(CMD_LOG_CLEAR, status::kOk);
}

}  // namespace sim
