// A small Intel HEX reader for seeding images: data, end-of-file and the two extended address
// records. Every record's length and checksum are checked.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sim/types.h"

namespace sim {

struct HexImage {
    std::vector<uint8_t> bytes;  // from address 0 to the highest written address; gaps 0xFF
};

Result<HexImage> ParseIntelHex(std::span<const uint8_t> text, uint32_t addressLimit);

}  // namespace sim
