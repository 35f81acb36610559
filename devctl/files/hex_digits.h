// Hexadecimal digits of image texts: checked, decoded and summed sixteen characters a step.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qel::files {

// Set in a decoded pair when either character is not a hexadecimal digit.
inline constexpr uint16_t kNotHexPair = 0x100;

constexpr int HexDigitValue(unsigned c) {
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    return -1;
}

// One entry per character: its value, or 0xFF when it is no hexadecimal digit. 256 bytes stay in
// the first-level cache; the record's first pair (its count) is decoded through it while the
// record's characters are still arriving from memory.
constexpr std::array<uint8_t, 256> MakeHexDigitTable() {
    std::array<uint8_t, 256> table{};
    for (unsigned c = 0; c < 256; ++c) table[c] = uint8_t(HexDigitValue(c));  // -1 -> 0xFF
    return table;
}

inline constexpr std::array<uint8_t, 256> kHexDigits = MakeHexDigitTable();

// The byte of two characters, or kNotHexPair when either is no digit.
inline uint16_t DecodeHexPair(uint8_t first, uint8_t second) {
    const uint8_t high = kHexDigits[first];
    const uint8_t low = kHexDigits[second];
    return ((high | low) & 0xF0) != 0 ? kNotHexPair : uint16_t(high << 4 | low);
}

inline uint16_t DecodeHexPairAt(const uint8_t* at) {
    return DecodeHexPair(at[0], at[1]);
}

#if defined(__SSE2__)
// Sixteen characters to eight bytes: each character's value and whether it is a digit at all.
// Sixteen bytes a step is where the time of a load goes, so this is done in vector registers:
// the per-pair table lookups cost four times as much.
struct HexLanes {
    __m128i pairs;  // eight 16-bit lanes, each one decoded byte
    __m128i valid;  // 0xFF for every character that is a hexadecimal digit
};

inline HexLanes DecodeHexLanes(const uint8_t* at) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i digit = _mm_sub_epi8(c, _mm_set1_epi8('0'));
    const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);
    const __m128i letter = _mm_sub_epi8(_mm_or_si128(c, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
    const __m128i value =
        _mm_or_si128(_mm_and_si128(isDigit, digit),
                     _mm_and_si128(isLetter, _mm_add_epi8(letter, _mm_set1_epi8(10))));
    // Lane i holds the first character's value in its low byte, the second's in its high byte.
    const __m128i high = _mm_slli_epi16(_mm_and_si128(value, _mm_set1_epi16(0x00FF)), 4);
    return {_mm_or_si128(high, _mm_srli_epi16(value, 8)), _mm_or_si128(isDigit, isLetter)};
}
#endif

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
#if defined(__SSE2__)
    __m128i valid = _mm_set1_epi8(-1);
    __m128i sums = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        const HexLanes first = DecodeHexLanes(in + 2 * i);
        const HexLanes second = DecodeHexLanes(in + 2 * i + 16);
        const __m128i bytes = _mm_packus_epi16(first.pairs, second.pairs);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), bytes);
        valid = _mm_and_si128(valid, _mm_and_si128(first.valid, second.valid));
        sums = _mm_add_epi64(sums, _mm_sad_epu8(bytes, _mm_setzero_si128()));
    }
    if (i + 8 < count) {
        const HexLanes lanes = DecodeHexLanes(in + 2 * i);
        const __m128i bytes = _mm_packus_epi16(lanes.pairs, _mm_setzero_si128());
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + i), bytes);
        valid = _mm_and_si128(valid, lanes.valid);
        sums = _mm_add_epi64(sums, _mm_sad_epu8(bytes, _mm_setzero_si128()));
        i += 8;
    }
    if (i < count && count >= 8) {
        // The last eight bytes, overlapping what is done: their first `done` bytes are written
        // again with the same values and shifted out of the sum.
        const size_t last = count - 8;
        const size_t done = i - last;
        const HexLanes lanes = DecodeHexLanes(in + 2 * last);
        const __m128i bytes = _mm_packus_epi16(lanes.pairs, _mm_setzero_si128());
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + last), bytes);
        valid = _mm_and_si128(valid, lanes.valid);
        const __m128i fresh = _mm_srl_epi64(bytes, _mm_cvtsi32_si128(int(8 * done)));
        sums = _mm_add_epi64(sums, _mm_sad_epu8(fresh, _mm_setzero_si128()));
        i = count;
    }
    if (_mm_movemask_epi8(valid) != 0xFFFF) invalid |= kNotHexPair;
    total +=
        uint32_t(_mm_cvtsi128_si32(sums)) + uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
#endif
    // The rest (and everything where there are no vector registers): one lookup per pair.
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
