// Writes Intel HEX and S-record texts for the loader tests, independently of the loader.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel::test {

struct DataBlock {
    uint32_t address;
    std::vector<uint8_t> bytes;
};

enum class IntelBase { Segment, Linear };  // type-02 or type-04 records

// One record with a correct checksum, without a line end.
std::string IntelRecord(uint8_t type, uint16_t offset, std::span<const uint8_t> data);
std::string SRecord(int type, uint32_t address, std::span<const uint8_t> data);

std::string IntelHexText(const std::vector<DataBlock>& blocks, IntelBase base,
                         size_t recordSize = 16, std::string_view lineEnd = "\r\n");
// addressBytes 2, 3 or 4: S1/S9, S2/S8 or S3/S7 records after an S0 header.
std::string SRecordText(const std::vector<DataBlock>& blocks, int addressBytes,
                        size_t recordSize = 16, std::string_view lineEnd = "\r\n");

// Bytes with a recognisable pattern that differs per address.
std::vector<uint8_t> PatternBytes(size_t size, uint32_t seed);

}  // namespace qel::test
