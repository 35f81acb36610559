// The fields of a stored setting image (16384 bytes, numbers little-endian) that the writer
// acts on.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "sim/nand.h"

namespace sim {

struct SettingFacts {
    uint32_t rangeStart = 0;             // S at 208
    uint32_t rangeEnd = 0;               // E at 212, inclusive
    uint8_t family = 0;                  // 80
    size_t signatureLength = 17;         // 27 when byte 82 is 3
    uint8_t commandOptions = 0;          // 99
    uint8_t securityByte = 0xFF;         // 100
    uint8_t operationMode = 0;           // 200: 0 chip, 1 block
    PrmNumber prmNumber{};               // 6..9
    std::array<uint8_t, 32> deviceId{};  // 160..191: device record bytes 0..31
    std::string name;                    // 48..79
    std::string prmName;                 // 16..47
};

// Command option bits of byte 99.
inline constexpr uint8_t kOptionBlankBeforeErase = 0x01;
inline constexpr uint8_t kOptionSecurityAfterProgram = 0x04;
inline constexpr uint8_t kOptionChecksumAfterProgram = 0x08;

SettingFacts ReadSetting(std::span<const uint8_t> image);

// The range is usable when E >= S and it fits the writer's 8 MiB image space.
bool RangeUsable(const SettingFacts& setting);

}  // namespace sim
