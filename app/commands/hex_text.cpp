/*
 * Formats values as fixed-width, zero-padded, upper-case hexadecimal through snprintf into small
 * stack buffers.
 */
#include "hex_text.h"

#include <cstdio>

namespace qel::commands {

std::string Hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

std::string Hex16(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

// Two characters per byte, so {0x0A, 0xFF} gives "0AFF"; an empty span gives "".
std::string HexBytes(std::span<const uint8_t> bytes) {
    std::string out;
    for (uint8_t byte : bytes) {
        char text[4];
        std::snprintf(text, sizeof text, "%02X", byte);
        out += text;
    }
    return out;
}

}  // namespace qel::commands
