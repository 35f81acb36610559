// Hexadecimal digits of image and parameter texts, decoded through one lookup per digit pair.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qel::files {

// Set in a pair's table entry when either character is not a hexadecimal digit.
inline constexpr uint16_t kNotHexPair = 0x100;

constexpr int HexDigitValue(unsigned c) {
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    return -1;
}

// Indexed by first character | second character << 8; only the ~500 entries of real digit
// pairs are ever hot, so the table costs a few cache lines in practice.
using HexPairTable = std::array<uint16_t, 65536>;

constexpr HexPairTable MakeHexPairTable() {
    HexPairTable table{};
    for (unsigned index = 0; index < table.size(); ++index) {
        int high = HexDigitValue(index & 0xFF);
        int low = HexDigitValue(index >> 8);
        table[index] = (high < 0 || low < 0) ? kNotHexPair : uint16_t(high << 4 | low);
    }
    return table;
}

inline constexpr HexPairTable kHexPairs = MakeHexPairTable();

inline uint16_t DecodeHexPair(uint8_t first, uint8_t second) {
    return kHexPairs[first | unsigned(second) << 8];
}

// Decodes digits.size() / 2 bytes into out (which must hold them) and adds them to sum.
// Returns false when any character is not a hexadecimal digit (out then holds junk).
inline bool DecodeHexBytes(std::span<const uint8_t> digits, std::span<uint8_t> out, uint32_t& sum) {
    const size_t count = digits.size() / 2;
    if (out.size() < count) return false;
    const uint8_t* in = digits.data();
    uint8_t* to = out.data();
    unsigned invalid = 0;
    uint32_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t value = DecodeHexPair(in[2 * i], in[2 * i + 1]);
        invalid |= value;
        to[i] = uint8_t(value);
        total += uint8_t(value);
    }
    sum += total;
    return (invalid & kNotHexPair) == 0;
}

}  // namespace qel::files
