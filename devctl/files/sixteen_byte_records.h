// The record converters write by default, sixteen data bytes (S3 with a 32-bit address, or
// Intel type 00), decoded straight into vector registers: most of an image text is made of
// them, and going through a byte buffer stalls each record on the copy out of it.
#pragma once

#include <cstdint>

#include "files/hex_digits.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace qel::files {

struct SixteenByteRecord {
    __m128i data;      // the sixteen data bytes, in order
    uint32_t address;  // S3: the address; Intel: the offset from the base
    bool valid;        // every digit a digit, the checksum right, (Intel) the type 00
};

// The bytes of one record as two registers: `head` holds bytes 0..15, `tail` bytes
// tailStart..tailStart+7 in its low half (the last sixteen digits, overlapping the head).
struct RecordLanes {
    __m128i head;
    __m128i tail;
    bool digitsValid;
};

inline RecordLanes DecodeRecordLanes(const uint8_t* digits, int tailStart) {
    const HexLanes first = DecodeHexLanes(digits);
    const HexLanes second = DecodeHexLanes(digits + 16);
    const HexLanes last = DecodeHexLanes(digits + 2 * tailStart);
    const __m128i valid = _mm_and_si128(_mm_and_si128(first.valid, second.valid), last.valid);
    return {_mm_packus_epi16(first.pairs, second.pairs),
            _mm_packus_epi16(last.pairs, _mm_setzero_si128()), _mm_movemask_epi8(valid) == 0xFFFF};
}

// The byte sum of the head and of the tail's bytes from byte 16 on (`fresh` of them, which
// are the tail's last ones).
inline uint32_t SumOfRecordLanes(const RecordLanes& lanes, int overlap) {
    const __m128i fresh = _mm_srl_epi64(lanes.tail, _mm_cvtsi32_si128(8 * overlap));
    const __m128i sums = _mm_add_epi64(_mm_sad_epu8(lanes.head, _mm_setzero_si128()),
                                       _mm_sad_epu8(fresh, _mm_setzero_si128()));
    return uint32_t(_mm_cvtsi128_si32(sums)) + uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}

// "S315" has been read; `digits` points at the 42 digits of address, data and checksum.
inline SixteenByteRecord DecodeS3SixteenBytes(const uint8_t* digits, uint32_t count) {
    // Bytes 0..3 address, 4..19 data, 20 checksum; the tail holds bytes 13..20.
    const RecordLanes lanes = DecodeRecordLanes(digits, 13);
    const uint32_t sum = count + SumOfRecordLanes(lanes, 3);
    // Data: head bytes 4..15, then tail bytes 16..19 (the tail's bytes 13..15 land where the
    // head's already are, with the same values).
    const __m128i data = _mm_or_si128(_mm_srli_si128(lanes.head, 4), _mm_slli_si128(lanes.tail, 9));
    return {data, __builtin_bswap32(uint32_t(_mm_cvtsi128_si32(lanes.head))),
            lanes.digitsValid && (sum & 0xFF) == 0xFF};
}

// ":10" has been read; `digits` points at the 40 digits of offset, type, data and checksum.
inline SixteenByteRecord DecodeIntelSixteenBytes(const uint8_t* digits, uint32_t count) {
    // Bytes 0..1 offset, 2 type, 3..18 data, 19 checksum; the tail holds bytes 12..19.
    const RecordLanes lanes = DecodeRecordLanes(digits, 12);
    const uint32_t sum = count + SumOfRecordLanes(lanes, 4);
    const uint32_t front = uint32_t(_mm_cvtsi128_si32(lanes.head));
    const uint32_t offset = (front & 0xFF) << 8 | (front >> 8 & 0xFF);
    const bool dataType = (front >> 16 & 0xFF) == 0x00;
    const __m128i data = _mm_or_si128(_mm_srli_si128(lanes.head, 3), _mm_slli_si128(lanes.tail, 9));
    return {data, offset, lanes.digitsValid && dataType && (sum & 0xFF) == 0};
}

}  // namespace qel::files
#endif
