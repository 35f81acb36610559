/*
 * Builds and sends the frames of the transfers and reads their answers. FrameBuffer reuses one
 * array the size of a data frame for every outgoing frame, so each frame must be sent before the
 * next is built. Exchange pairs a request with an answer of fixed size, and both pull calls first
 * send the constant CMD_NEXT request.
 */
#include "transfers/link_io.h"

#include <algorithm>
#include <cstring>

#include "devctl/variant.h"
#include "session/exchange.h"

namespace qel::transfers {
namespace {

// The next-item request never changes: built once.
const std::array<uint8_t, frame::kFrameOverhead>& NextRequest() {
    // A static local is initialised once, on first use, even with concurrent callers.
    static const std::array<uint8_t, frame::kFrameOverhead> request = [] {
        std::array<uint8_t, frame::kFrameOverhead> bytes{};
        frame::BuildInto(bytes, CMD_NEXT, {});
        return bytes;
    }();
    return request;
}

uint32_t SendNext(SessionBlock& session) {
    return frame::Send(frame::Port(session), NextRequest());
}

}  // namespace

uint32_t FrameBuffer::Send(SessionBlock& session, uint8_t head, std::span<const uint8_t> payload) {
    // A longer payload is cut to one block rather than overrunning bytes_.
    payload = payload.first(std::min(payload.size(), size_t(QelIMAGE_BLOCK)));
    const size_t size = frame::BuildInto(bytes_, head, payload);
    return frame::Send(frame::Port(session), std::span(bytes_.data(), size));
}

uint32_t FrameBuffer::SendBlock(SessionBlock& session, uint8_t head,
                                std::span<const uint8_t> block) {
    block = block.first(std::min(block.size(), size_t(QelIMAGE_BLOCK)));
    bytes_[0] = head;
    // The length field always names a full block, big-endian, since the payload is padded to one.
    bytes_[1] = uint8_t(QelIMAGE_BLOCK >> 8);
    bytes_[2] = uint8_t(QelIMAGE_BLOCK & 0xFF);
    uint8_t* payload = bytes_.data() + frame::kHeaderSize;
    if (!block.empty()) std::memcpy(payload, block.data(), block.size());
    std::memset(payload + block.size(), 0xFF, QelIMAGE_BLOCK - block.size());
    // The CRC covers header and payload and goes last, low byte first.
    const uint16_t crc =
        frame::Crc16(std::span(bytes_.data(), frame::kHeaderSize + QelIMAGE_BLOCK));
    bytes_[frame::kDataFrameSize - 2] = uint8_t(crc);
    bytes_[frame::kDataFrameSize - 1] = uint8_t(crc >> 8);
    return frame::Send(frame::Port(session), bytes_);
}

uint32_t Exchange(SessionBlock& session, FrameBuffer& frames, uint8_t code,
                  std::span<const uint8_t> payload, std::span<uint8_t> answer) {
    if (uint32_t r = frames.Send(session, code, payload)) return r;
    return frame::ReadFixed(session, answer);
}

uint32_t PullItem(SessionBlock& session, std::span<uint8_t> buffer, size_t& size) {
    // size reads 0 when the CMD_NEXT send fails.
    size = 0;
    if (uint32_t r = SendNext(session)) return r;
    return frame::ReadVariable(frame::Port(session), buffer, size);
}

uint32_t PullFixedItem(SessionBlock& session, std::span<uint8_t> item) {
    if (uint32_t r = SendNext(session)) return r;
    return frame::ReadFixed(session, item);
}

std::span<const uint8_t> ImageSlotPayload(const SessionBlock& session, uint8_t& storage) {
    // The single writer gets an empty span, and storage is left untouched.
    if constexpr (!kGang) return {};
    storage = uint8_t(session.DefaultSetNumber);
    return std::span(&storage, 1);
}

}  // namespace qel::transfers
