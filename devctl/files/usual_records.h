// The data records most of an image text is made of, read from their line in one go: S1..S3
// or Intel type 00, every character a digit, the checksum right, the address in range and the
// line end right after the record. Anything else is no usual record, and the parser's general
// step reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "files/image_parser.h"
#include "files/image_record.h"
#include "files/sixteen_byte_records.h"

namespace qel::files {

// The data size converters write by default.
inline constexpr size_t kCommonRecordSize = 16;

// The line end every line of a text has, once its first line has told it.
struct LineEndShape {
    size_t width;  // 1 for LF, 2 for CR LF

    bool At(const uint8_t* at) const {
        return width == 1 ? at[0] == '\n' : at[0] == '\r' && at[1] == '\n';
    }
};

// A usual data record read from its line: its bytes for the image, and the characters of its
// line, line end included (0 when the line holds no usual record).
struct UsualRecord {
    size_t length = 0;
    uint32_t address = 0;
    uint32_t size = 0;
    alignas(16) uint8_t bytes[sizeof(RecordBytes)];
};

// Lines of the two usual records: "S315", 8 address, 32 data and 2 checksum digits; ":10",
// 4 offset, 2 type, 32 data and 2 checksum digits.
inline constexpr size_t kS3LineDigits = 4 + 2 * (4 + kCommonRecordSize + 1);
inline constexpr size_t kIntelLineDigits = 3 + 2 * (3 + kCommonRecordSize + 1);
inline constexpr uint8_t kS3Lead[] = {'S', '3', '1', '5'};
inline constexpr uint8_t kIntelLead[] = {':', '1', '0'};

// The usual record of sixteen data bytes, decoded in vector registers.
inline UsualRecord ReadSixteenByteRecord(const uint8_t* at, size_t left, LineEndShape lineEnd,
                                         uint32_t base) {
    UsualRecord record;
#if defined(__SSE2__)
    SixteenByteRecord decoded;
    uint64_t address = 0;
    size_t digits = 0;
    if (left >= kS3LineDigits + lineEnd.width && std::memcmp(at, kS3Lead, 4) == 0 &&
        lineEnd.At(at + kS3LineDigits)) {
        decoded = DecodeS3SixteenBytes(at + 4, 4 + kCommonRecordSize + 1);
        address = decoded.address;
        digits = kS3LineDigits;
    } else if (left >= kIntelLineDigits + lineEnd.width && std::memcmp(at, kIntelLead, 3) == 0 &&
               lineEnd.At(at + kIntelLineDigits)) {
        decoded = DecodeIntelSixteenBytes(at + 3, kCommonRecordSize);
        address = uint64_t(base) + decoded.address;
        digits = kIntelLineDigits;
    } else {
        return record;
    }
    if (!decoded.valid || address + kCommonRecordSize > kAddressSpace) return record;
    _mm_store_si128(reinterpret_cast<__m128i*>(record.bytes), decoded.data);
    record.length = digits + lineEnd.width;
    record.address = uint32_t(address);
    record.size = kCommonRecordSize;
#else
    (void)at, (void)left, (void)lineEnd, (void)base;
#endif
    return record;
}

// Any other usual data record: S1..S3 or Intel 00 of any size, decoded through a buffer.
UsualRecord ReadOtherUsualRecord(const uint8_t* at, size_t left, LineEndShape lineEnd,
                                 uint32_t base);

}  // namespace qel::files
