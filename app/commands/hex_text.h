// Upper-case hexadecimal texts of values and byte strings.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qel::commands {

std::string Hex32(uint32_t value);                     // "%08X"
std::string Hex16(uint16_t value);                     // "%04X"
std::string HexBytes(std::span<const uint8_t> bytes);  // "%02X" each, no separator

}  // namespace qel::commands
