// The exchange patterns every writer operation is built from, on the session's link. Each
// returns 0 or a link failure code (QelERR_LINK_CLOSED, QelERR_SHORT_WRITE, QelERR_READ_FAILED,
// QelERR_SHORT_READ); a writer's refusal is not a failure of the exchange but a status byte,
// which pattern 1 stores in WriterResult.
#pragma once

#include <cstdint>
#include <span>

#include "devctl/qel.h"
#include "frame/frame.h"

namespace qel::frame {

// Payload byte `index` of a received frame (0 when the frame is too short to hold it).
inline uint8_t PayloadByte(std::span<const uint8_t> frame, size_t index) {
    return kHeaderSize + index < frame.size() ? frame[kHeaderSize + index] : 0;
}
inline std::span<const uint8_t> Payload(std::span<const uint8_t> frame) {
    if (frame.size() < kFrameOverhead) return {};
    return frame.subspan(kHeaderSize, frame.size() - kFrameOverhead);
}
// A pulled item whose length field is 1 is an error answer carrying a writer error code.
inline bool IsErrorItem(std::span<const uint8_t> frame) {
    return PayloadLength(frame) == 1;
}

usb::UsbPort* Port(SessionBlock& session);

// Sends a request frame; the send result is returned.
uint32_t SendRequest(SessionBlock& session, uint8_t code, std::span<const uint8_t> payload = {});

// Pattern 1: request, then a fixed-length answer. The send result is not judged (a dead link
// shows in the read); when the answer arrived whole, WriterResult = its status byte.
uint32_t RequestFixed(SessionBlock& session, uint8_t code, std::span<const uint8_t> payload,
                      std::span<uint8_t> answer);

// Pattern 2: CMD_NEXT, then an item of known length / of the length its header gives.
uint32_t PullFixed(SessionBlock& session, std::span<uint8_t> item);
uint32_t PullVariable(SessionBlock& session, std::span<uint8_t> buffer, size_t& frameSize);
// Pattern 2 for an item of known length that the writer may replace by an error item: the
// header is read first, so an error item is taken whole (its code in `writerError`, the item
// left untouched) instead of waiting for bytes that never come. `writerError` is 0 otherwise.
uint32_t PullFixedOrError(SessionBlock& session, std::span<uint8_t> item, uint8_t& writerError);

// Reads an answer of fixed length without sending anything first.
uint32_t ReadFixed(SessionBlock& session, std::span<uint8_t> answer);

}  // namespace qel::frame
