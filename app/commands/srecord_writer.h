// Motorola S-record text of an uploaded or read-back image: S3 lines of 16 bytes each, upper-case
// hexadecimal, CR LF line ends, and the fixed S7 end line.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qel::commands {

// Lines for the addresses start, start+16, ... below `end`; the bytes of address a come from
// data[a - start]. Every line carries 16 bytes, also the last one: bytes beyond `data` read as
// 0xFF (erased flash) instead of past the buffer.
std::string SRecordText(std::span<const uint8_t> data, uint32_t start, uint32_t end);

}  // namespace qel::commands
