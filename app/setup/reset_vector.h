// The reset vector typed by the operator: hexadecimal text, checked against the device.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qel::setup {

// The setting image keeps the reset vector in three bytes.
inline constexpr uint32_t kHighestResetVector = 0xFFFFFF;

// The value of the text, or nullopt when it is rejected. An empty text is 0. Otherwise every
// position of the text must begin a hexadecimal number once blanks are skipped (so "0x10", a
// trailing blank or any sign is rejected), and the leading number must not exceed the device's
// address limit nor the three bytes the image holds.
std::optional<uint32_t> ParseResetVector(std::string_view text, uint32_t addressLimit);

}  // namespace qel::setup
