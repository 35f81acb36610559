#include "devctl/qel.h"
#include "files/hex_digits.h"
#include "files/image_record.h"

namespace qel::files {
namespace {

struct IntelType {
    uint8_t code;
    RecordRole role;
    uint8_t baseShift;  // Base records: their 16-bit value shifted left by this
};

// Types 03 and 05 (start addresses) and anything unknown are ignored.
constexpr IntelType kIntelTypes[] = {
    {0x00, RecordRole::Data, 0},
    {0x01, RecordRole::End, 0},
    {0x02, RecordRole::Base, 4},   // extended segment address: value * 16
    {0x04, RecordRole::Base, 16},  // extended linear address: value * 65536
};

constexpr IntelType kIgnoredType{0xFF, RecordRole::Ignored, 0};

const IntelType& IntelTypeOf(uint8_t code) {
    for (const IntelType& type : kIntelTypes)
        if (type.code == code) return type;
    return kIgnoredType;
}

constexpr size_t kHeaderBytes = 4;  // count, address high, address low, type

}  // namespace

uint32_t ReadIntelRecord(ByteReader& text, RecordBytes& scratch, DecodedRecord& record) {
    auto countDigits = text.take(2);
    if (!countDigits) return QelHEX_MALFORMED;
    const uint16_t count = DecodeHexPair((*countDigits)[0], (*countDigits)[1]);
    if (count & kNotHexPair) return QelHEX_MALFORMED;

    // Address, type, data and checksum follow the count.
    const size_t restBytes = kHeaderBytes - 1 + count + 1;
    auto restDigits = text.take(2 * restBytes);
    if (!restDigits) return QelHEX_MALFORMED;
    scratch[0] = uint8_t(count);
    uint32_t sum = count;
    if (!DecodeHexBytes(*restDigits, std::span(scratch).subspan(1, restBytes), sum))
        return QelHEX_MALFORMED;

    const uint16_t offset = uint16_t(scratch[1] << 8 | scratch[2]);
    const uint8_t checksum = scratch[kHeaderBytes + count];
    record.address = offset;
    record.data = std::span<const uint8_t>(scratch).subspan(kHeaderBytes, count);
    record.checksumMatches = (sum & 0xFF) == 0;  // two's complement: everything sums to zero

    // A record of zero count, address and checksum is padding. Only the all-zero one: with any
    // other type its checksum is wrong, and that is reported like any other record's.
    if (count == 0 && offset == 0 && checksum == 0 && record.checksumMatches) {
        record.role = RecordRole::Ignored;
        return QelOK;
    }
    const IntelType& type = IntelTypeOf(scratch[3]);
    record.role = type.role;
    if (record.role == RecordRole::Base) {
        if (count != 2) return QelHEX_MALFORMED;
        record.address = uint32_t(scratch[4] << 8 | scratch[5]) << type.baseShift;
    }
    return QelOK;
}

}  // namespace qel::files
