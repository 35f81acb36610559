// Hexadecimal digits of image and parameter texts, decoded through one lookup per digit pair.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Indexed by the two characters as one native 16-bit word, so that the hot loop loads a pair
// with a single read. Only the ~500 entries of real digit pairs are ever hot: the table costs a
// few cache lines in practice.
using HexPairTable = std::array<uint16_t, 65536>;

constexpr unsigned PairIndex(unsigned first, unsigned second) {
    return std::endian::native == std::endian::little ? first | second << 8 : first << 8 | second;
}

constexpr HexPairTable MakeHexPairTable() {
    HexPairTable table{};
    for (unsigned first = 0; first < 256; ++first) {
        for (unsigned second = 0; second < 256; ++second) {
            const int high = HexDigitValue(first);
            const int low = HexDigitValue(second);
            table[PairIndex(first, second)] =
                (high < 0 || low < 0) ? kNotHexPair : uint16_t(high << 4 | low);
        }
    }
    return table;
}

inline constexpr HexPairTable kHexPairs = MakeHexPairTable();

inline uint16_t DecodeHexPair(uint8_t first, uint8_t second) {
    return kHexPairs[PairIndex(first, second)];
}

// The pair starting at `at`, read as one word.
inline uint16_t DecodeHexPairAt(const uint8_t* at) {
    uint16_t word;
    std::memcpy(&word, at, sizeof word);
    return kHexPairs[word];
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
    size_t i = 0;
    // Four pairs per step: independent lookups the processor can overlap.
    for (; i + 4 <= count; i += 4) {
        const uint16_t a = DecodeHexPairAt(in + 2 * i);
        const uint16_t b = DecodeHexPairAt(in + 2 * i + 2);
        const uint16_t c = DecodeHexPairAt(in + 2 * i + 4);
        const uint16_t d = DecodeHexPairAt(in + 2 * i + 6);
        invalid |= a | b | c | d;
        to[i] = uint8_t(a);
        to[i + 1] = uint8_t(b);
        to[i + 2] = uint8_t(c);
        to[i + 3] = uint8_t(d);
        total += uint8_t(a) + uint8_t(b) + uint8_t(c) + uint8_t(d);
    }
    for (; i < count; ++i) {
        const uint16_t value = DecodeHexPairAt(in + 2 * i);
        invalid |= value;
        to[i] = uint8_t(value);
        total += uint8_t(value);
    }
    sum += total;
    return (invalid & kNotHexPair) == 0;
}

}  // namespace qel::files
