// The writer's frame codec: head byte, 16-bit big-endian payload length, payload, CRC-16/KERMIT
// over head, length and payload, stored low byte first.
//
// The request parser cuts a host byte stream into requests. Two requests do not follow the
// general layout: the single writer's progress poll is the bare byte 0x20, and the default-slot
// request carries its one payload byte behind a length field of 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "sim/types.h"

namespace sim {

inline constexpr size_t kFrameOverhead = 5;
// Largest payload any request carries (a data frame); a longer length field is garbage.
inline constexpr size_t kMaxRequestPayload = 512;

std::vector<uint8_t> EncodeFrame(uint8_t head, std::span<const uint8_t> payload);

struct Request {
    uint8_t head = 0;
    std::vector<uint8_t> payload;
    bool crcOk = true;
    // The length field exceeded kMaxRequestPayload: the parser dropped its buffered input.
    bool garbage = false;
};

class RequestParser {
  public:
    explicit RequestParser(Variant variant) : variant_(variant) {}

    void Feed(std::span<const uint8_t> bytes);
    // The next complete request, or nullopt while more bytes are needed.
    std::optional<Request> Next();
    size_t Buffered() const { return buffer_.size(); }
    void Clear() { buffer_.clear(); }

  private:
    Variant variant_;
    std::deque<uint8_t> buffer_;
};

// A parsed answer frame (tests and tools).
struct Frame {
    uint8_t head = 0;
    std::vector<uint8_t> payload;
    bool crcOk = false;
};
// Parses one complete frame; nullopt when the bytes are not exactly one frame.
std::optional<Frame> DecodeFrame(std::span<const uint8_t> bytes);

}  // namespace sim
