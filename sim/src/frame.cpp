/*
 * Builds and parses the frames that carry requests and answers. A frame is a head byte, a
 * big-endian 16-bit payload length, the payload, and a CRC-16/Kermit sent low byte first.
 * RequestParser collects streamed bytes and cuts whole requests from the front of its buffer.
 * DecodeFrame checks one complete frame on its own.
 */
#include "sim/frame.h"

#include "devctl/qel.h"
#include "sim/bytes.h"
#include "sim/checksums.h"

namespace sim {

std::vector<uint8_t> EncodeFrame(uint8_t head, std::span<const uint8_t> payload) {
    ByteWriter out;
    out.u8(head).be16(uint16_t(payload.size())).bytes(payload);
    auto bytes = out.take();
    // The CRC covers the head, the length and the payload, and is appended low byte first.
    uint16_t crc = Crc16Kermit(bytes);
    bytes.push_back(uint8_t(crc));
    bytes.push_back(uint8_t(crc >> 8));
    return bytes;
}

void RequestParser::Feed(std::span<const uint8_t> bytes) {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

std::optional<Request> RequestParser::Next() {
    if (buffer_.empty()) return std::nullopt;
    Request request;
    request.head = buffer_[0];
    // On the single writer a progress poll is a lone head byte with no length or CRC, so it is
    // taken from the buffer on its own.
    if (variant_ == Variant::Single && request.head == CMD_PROGRESS) {
        buffer_.pop_front();
        return request;
    }
    // The head and both length bytes must have arrived before the frame's size is known.
    if (buffer_.size() < 3) return std::nullopt;
    size_t length = size_t(buffer_[1]) << 8 | buffer_[2];
    // A length above the limit means the stream is out of step, so the whole buffer is dropped and
    // a garbage request is returned for the model to answer.
    if (length > kMaxRequestPayload) {
        buffer_.clear();
        request.garbage = true;
        return request;
    }
    // The default-slot request says length 0 but carries one byte.
    size_t payloadSize = (request.head == CMD_SET_DEFAULT_SET && length == 0) ? 1 : length;
    // Head, two length bytes, payload and two CRC bytes, so a length of 4 needs 9 buffered bytes.
    size_t total = 3 + payloadSize + 2;
    if (buffer_.size() < total) return std::nullopt;
    std::vector<uint8_t> frame(buffer_.begin(), buffer_.begin() + long(total));
    buffer_.erase(buffer_.begin(), buffer_.begin() + long(total));
    request.payload.assign(frame.begin() + 3, frame.end() - 2);
    uint16_t crc = Crc16Kermit(std::span(frame).first(total - 2));
    // A frame with a bad CRC is still returned, with crcOk false, so the model can answer it.
    request.crcOk = frame[total - 2] == uint8_t(crc) && frame[total - 1] == uint8_t(crc >> 8);
    return request;
}

std::optional<Frame> DecodeFrame(std::span<const uint8_t> bytes) {
    ByteReader in(bytes);
    auto head = in.u8();
    auto length = in.be16();
    // The bytes must hold exactly one frame: trailing or missing bytes reject it.
    if (!head || !length || in.remaining() != size_t(*length) + 2) return std::nullopt;
    Frame frame;
    frame.head = *head;
    auto payload = in.take(*length);
    frame.payload.assign(payload->begin(), payload->end());
    uint16_t crc = Crc16Kermit(bytes.first(bytes.size() - 2));
    frame.crcOk = bytes[bytes.size() - 2] == uint8_t(crc) && bytes.back() == uint8_t(crc >> 8);
    return frame;
}

}  // namespace sim
