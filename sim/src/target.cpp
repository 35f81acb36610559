/*
 * Decodes a target's security byte into a Protection by finding the decoder for its family in a
 * fixed table. It also serves a byte range of the target's flash, growing the flash on demand.
 */
#include "sim/target.h"

namespace sim {
namespace {

bool Cleared(uint8_t byte, int bit) {
    return (byte & (1u << bit)) == 0;
}
// True only when both bits of the pair are set; e.g. byte 0x0C with lowBit 2 gives true.
bool PairSet(uint8_t byte, int lowBit) {
    return ((byte >> lowBit) & 3u) == 3u;
}

struct FamilyDecoder {
    uint8_t family;
    Protection (*decode)(uint8_t);
};

constexpr FamilyDecoder kDecoders[] = {
    {1,
     [](uint8_t b) {
         return Protection{Cleared(b, 0), Cleared(b, 1), Cleared(b, 2), Cleared(b, 3),
                           Cleared(b, 4)};
     }},
    {2,
     [](uint8_t b) {
         return Protection{!PairSet(b, 2), !PairSet(b, 0), !PairSet(b, 4), false, false};
     }},
    {3,
     [](uint8_t b) {
         return Protection{Cleared(b, 0), Cleared(b, 1), Cleared(b, 2), false, Cleared(b, 4)};
     }},
};

}  // namespace

Protection DecodeSecurity(uint8_t family, uint8_t securityByte) {
    for (const auto& decoder : kDecoders) {
        if (decoder.family == family) return decoder.decode(securityByte);
    }
    return Protection{};
}

std::span<uint8_t> Target::Range(uint32_t start, uint32_t end) {
    // End is inclusive and growth fills with 0xFF: Range(0x10, 0x1F) returns 16 bytes and leaves
    // at least 0x20 bytes of flash.
    if (flash_.size() < size_t(end) + 1) flash_.resize(size_t(end) + 1, 0xFF);
    return std::span(flash_).subspan(start, size_t(end - start) + 1);
}

}  // namespace sim
