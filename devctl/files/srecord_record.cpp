#include "devctl/qel.h"
#include "files/hex_digits.h"
#include "files/image_record.h"

namespace qel::files {
namespace {

struct SRecordType {
    RecordRole role;
    uint8_t addressBytes;
};

// Indexed by the type digit. S0 is the header, S4 is reserved, S5/S6 count the data records
// before them, S7..S9 carry the start address and end the file.
constexpr SRecordType kSRecordTypes[10] = {
    {RecordRole::Ignored, 2}, {RecordRole::Data, 2},  {RecordRole::Data, 3},  {RecordRole::Data, 4},
    {RecordRole::Ignored, 0}, {RecordRole::Count, 2}, {RecordRole::Count, 3}, {RecordRole::End, 4},
    {RecordRole::End, 3},     {RecordRole::End, 2},
};

}  // namespace

uint32_t ReadSRecord(ByteReader& text, RecordBytes& scratch, DecodedRecord& record) {
    auto typeDigit = text.u8();
    if (!typeDigit || *typeDigit < '0' || *typeDigit > '9') return QelHEX_MALFORMED;
    const SRecordType& type = kSRecordTypes[*typeDigit - '0'];

    auto countDigits = text.take(2);
    if (!countDigits) return QelHEX_MALFORMED;
    const uint16_t count = DecodeHexPair((*countDigits)[0], (*countDigits)[1]);
    if (count & kNotHexPair) return QelHEX_MALFORMED;
    // The count covers address, data and checksum.
    if (count < type.addressBytes + 1u) return QelHEX_MALFORMED;

    auto digits = text.take(2 * size_t(count));
    if (!digits) return QelHEX_MALFORMED;
    uint32_t sum = count;
    if (!DecodeHexBytes(*digits, std::span(scratch).first(count), sum)) return QelHEX_MALFORMED;

    // The address field as one big-endian word; the bytes after a narrower field are shifted
    // out (the scratch always holds four bytes).
    const uint32_t word = uint32_t(scratch[0]) << 24 | uint32_t(scratch[1]) << 16 |
                          uint32_t(scratch[2]) << 8 | scratch[3];
    record.role = type.role;
    record.address = type.addressBytes == 0 ? 0 : word >> (32 - 8 * type.addressBytes);
    record.addressBytes = type.addressBytes;
    record.data = std::span<const uint8_t>(scratch).subspan(type.addressBytes,
                                                            count - type.addressBytes - 1u);
    record.checksumMatches = (sum & 0xFF) == 0xFF;  // ones' complement of the sum
    return QelOK;
}

}  // namespace qel::files
