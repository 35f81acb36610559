// One record of an Intel HEX or Motorola S-record text, decoded but not yet applied to an image.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "util/byte_io.h"

namespace qel::files {

enum class RecordRole : uint8_t {
    Data,     // bytes for the image at `address`
    End,      // end of file / termination: parsing stops
    Base,     // Intel types 02 and 04: base address of the following data records
    Count,    // S5/S6: the number of data records before it, in `address`
    Ignored,  // headers, start addresses, unknown Intel types
};

// Room for the longest record of either format: Intel count + 4 header bytes + 255 data bytes +
// checksum, S-record count + 255 bytes.
using RecordBytes = std::array<uint8_t, 261>;

struct DecodedRecord {
    RecordRole role = RecordRole::Ignored;
    uint32_t address = 0;      // Data: S-record address or Intel offset; Base: the base address
    uint8_t addressBytes = 0;  // width of the address field (S-records)
    std::span<const uint8_t> data;  // data records: the bytes, inside the scratch buffer
    bool checksumMatches = false;
};

// Both readers start just after the record's lead character (':' or 'S') and consume exactly
// the record's characters. They return 0 or QelHEX_MALFORMED (a character that is not a digit,
// a count that runs past the text or that is too small for the record type).
uint32_t ReadIntelRecord(ByteReader& text, RecordBytes& scratch, DecodedRecord& record);
uint32_t ReadSRecord(ByteReader& text, RecordBytes& scratch, DecodedRecord& record);

}  // namespace qel::files
