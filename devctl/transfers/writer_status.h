// The writer's status byte in the answers the transfers read, and how the transfers judge it.
#pragma once

#include <cstdint>
#include <span>

#include "session/exchange.h"

namespace qel::transfers {

inline constexpr uint8_t kAccepted = 1;
inline constexpr uint8_t kNoSuchFile = 6;
inline constexpr uint8_t kCrcError = 16;
inline constexpr uint8_t kNandProgramDefect = 18;

// A send that the writer answers with 16 or 18 is repeated, at most this many attempts in all:
// a writer that keeps failing must not hold the worker for ever.
inline constexpr uint32_t kMaxAttempts = 3;

inline bool IsRetryable(uint8_t status) {
    return status == kCrcError || status == kNandProgramDefect;
}

// Status byte (payload byte 0) of an answer.
inline uint8_t StatusOf(std::span<const uint8_t> answer) {
    return frame::PayloadByte(answer, 0);
}

}  // namespace qel::transfers
