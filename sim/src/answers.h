// Answer frames of the writer model.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sim/types.h"

namespace sim {

// A five-byte answer without payload.
std::vector<uint8_t> EmptyAnswer(uint8_t head);
// A six-byte answer whose one payload byte is a status (also the shape of an error item).
std::vector<uint8_t> StatusAnswer(uint8_t head, uint8_t status);
// A status answer followed by `payload`.
std::vector<uint8_t> StatusAnswer(uint8_t head, uint8_t status, std::span<const uint8_t> payload);

// The first answer of `command` refusing it with `status`: the command's own answer length,
// status first and the rest zero, so that the host reads a whole frame. Commands whose answer
// has no status byte get the six-byte status answer.
std::vector<uint8_t> Refusal(uint8_t command, uint8_t status, Variant variant);

}  // namespace sim
