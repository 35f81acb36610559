/*
 * Reads one S1..S3 or Intel type 00 record of any size from the line at `at`. It returns a record
 * of length 0 at the first thing that does not fit: a wrong lead, a non-hex digit, a missing line
 * end, a bad checksum, an empty record or one running past kAddressSpace.
 */
#include "files/usual_records.h"

#include "files/hex_digits.h"

namespace qel::files {

UsualRecord ReadOtherUsualRecord(const uint8_t* at, size_t left, LineEndShape lineEnd,
                                 uint32_t base) {
    UsualRecord record;
    if (left < 4) return record;
    const bool sRecord = at[0] == 'S';
    if (!sRecord && at[0] != ':') return record;
    const size_t head = sRecord ? 2 : 1;  // "S" and the type digit, or ":"
    size_t addressBytes = 2;
    if (sRecord) {
        // This subtraction wraps as unsigned, so S0 and S4..S9 give a value above 2 and are
        // refused.
        const unsigned type = unsigned(at[1]) - '1';  // S1, S2, S3: 2, 3, 4 address bytes
        if (type > 2) return record;
        addressBytes = type + 2;
    }
    const uint16_t count = DecodeHexPairAt(at + head);
    if ((count & kNotHexPair) != 0) return record;
    // The bytes after the count: S-records count them; Intel adds offset, type and checksum.
    const size_t rest = sRecord ? count : size_t(count) + 4;
    const size_t digits = head + 2 + 2 * rest;
    if (digits + lineEnd.width > left || !lineEnd.At(at + digits)) return record;
    uint8_t bytes[sizeof(RecordBytes)];
    uint32_t sum = count;
    if (!DecodeHexBytes(std::span(at + head + 2, 2 * rest), std::span(bytes, rest), sum))
        return record;

    uint64_t address = 0;
    size_t size = 0;
    const uint8_t* data = nullptr;
    if (sRecord) {
        if ((sum & 0xFF) != 0xFF || count < addressBytes + 1) return record;
        const uint32_t word = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 |
                              uint32_t(bytes[2]) << 8 | bytes[3];
        address = word >> (32 - 8 * addressBytes);
        size = count - addressBytes - 1;
        data = bytes + addressBytes;
    } else {
        if ((sum & 0xFF) != 0 || bytes[2] != 0x00) return record;  // type 00 only
        address = uint64_t(base) + (uint32_t(bytes[0]) << 8 | bytes[1]);
        size = count;
        data = bytes + 3;
    }
    // The address is 64-bit, so base plus offset plus size cannot wrap before this range test.
    if (size == 0 || address + size > kAddressSpace) return record;
    std::memcpy(record.bytes, data, size);
    record.length = digits + lineEnd.width;
    record.address = uint32_t(address);
    record.size = uint32_t(size);
    return record;
}

}  // namespace qel::files
