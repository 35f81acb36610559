// The parts of a parameter image (the binary content of a .prs file) that the set-up reads.
// Every reader here takes the image as untrusted bytes: a field that does not lie inside the
// given span yields nullopt, never a read beyond it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qel::setup::prm {

// Layout of the parameter image.
inline constexpr size_t kVersion = 0;
inline constexpr size_t kCrc = 2;
inline constexpr size_t kCrcStart = 6;  // the CRC covers bytes 6..16383
inline constexpr size_t kFileNumber = 6;
inline constexpr size_t kFileName = 16;
inline constexpr size_t kFileNameSize = 32;
inline constexpr size_t kFamilyBlock = 48;
inline constexpr size_t kFamily = 48;
inline constexpr size_t kSubKind = 53;
inline constexpr size_t kReadProtection = 54;
inline constexpr size_t kMultiplierCodes = 64;
inline constexpr size_t kMultiplierCodeCount = 8;
inline constexpr size_t kMaxOperatingClock = 80;
inline constexpr size_t kMaxOscillator = 84;
inline constexpr size_t kMinOscillator = 88;
inline constexpr size_t kDefaultCommandOptions = 93;
inline constexpr size_t kDefaultSecurity = 94;
inline constexpr size_t kSettingByte = 95;  // carried into the setting image unchanged
inline constexpr size_t kMaxSerialClock = 96;
inline constexpr size_t kMinSerialClock = 100;
inline constexpr size_t kMaxBaud = 104;
inline constexpr size_t kMinBaud = 108;
inline constexpr size_t kDefaultOscillator = 112;
inline constexpr size_t kDefaultSerialClock = 116;
inline constexpr size_t kDefaultBaud = 120;
inline constexpr size_t kInterfaceIndex = 125;

inline constexpr size_t kInterfaceTable = 128;
inline constexpr size_t kInterfaceRecordSize = 32;
inline constexpr size_t kInterfaceRecordCount = 8;

inline constexpr size_t kDeviceTable = 384;
inline constexpr size_t kDeviceRecordSize = 80;
inline constexpr size_t kDeviceRecordCount = 32;

inline constexpr size_t kBlockTable = 2944;
inline constexpr size_t kParameterSetTable = 7040;
inline constexpr size_t kBlockTableEntries = (kParameterSetTable - kBlockTable) / 4;  // 1024

inline constexpr size_t kParameterSetSize = 400;
inline constexpr size_t kParameterSetEntries = 100;

inline constexpr int kHighestVersion = 6;

// Device families the setting image knows how to describe.
inline constexpr uint8_t kFamily1 = 1;
inline constexpr uint8_t kFamily2 = 2;
inline constexpr uint8_t kFamily3 = 3;

// InterfaceRecord flag bits.
inline constexpr uint8_t kFixedOscillatorFlag = 0x01;
inline constexpr uint8_t kLockedOscillatorFlag = 0x02;
inline constexpr uint8_t kBaseClockTwinFlag = 0x04;  // base-clock slots copy the multiplied ones

struct ParameterHeader {
    int8_t version = 0;
    uint32_t crc = 0;
    uint32_t fileNumber = 0;
    std::string fileName;
    uint8_t family = 0;
    uint8_t subKind = 0;
    uint8_t readProtection = 0;  // 0: "Read disabled" is not offered
    std::array<uint8_t, kMultiplierCodeCount> multiplierCodes{};
    int32_t maxOperatingClockHz = 0;
    int32_t maxOscillatorHz = 0;
    int32_t minOscillatorHz = 0;
    uint8_t defaultCommandOptions = 0;
    uint8_t defaultSecurity = 0;
    uint8_t settingByte = 0;
    int32_t maxSerialClockHz = 0;
    int32_t minSerialClockHz = 0;
    int32_t maxBaud = 0;
    int32_t minBaud = 0;
    int32_t defaultOscillatorHz = 0;
    int32_t defaultSerialClockHz = 0;
    int32_t defaultBaud = 0;
    uint8_t interfaceIndex = 0;
};

struct InterfaceRecord {
    uint8_t code = 0;
    uint8_t kind = 0;  // 1, 2 clocked serial (serial clock); 3, 4 UART (baud rate)
    uint8_t flags = 0;
    int32_t fixedOscillatorHz = 0;
    std::string name;
};

struct DeviceRecord {
    std::array<uint8_t, 32> identification{};  // bytes 1..3: the signature bytes
    uint32_t addressLimit = 0;                 // highest address accepted as reset vector
    int16_t firstBlockIndex = 0;               // into the block table
    int16_t blockCount = 0;                    // 0: record unused
    uint8_t parameterSetNumber = 0;            // counted from 1
    std::string name;
    std::array<uint8_t, 16> carried{};  // four values the setting image carries unchanged
};

std::optional<ParameterHeader> ReadParameterHeader(std::span<const uint8_t> image);
std::optional<InterfaceRecord> ReadInterfaceRecord(std::span<const uint8_t> image, size_t index);
std::optional<DeviceRecord> ReadDeviceRecord(std::span<const uint8_t> image, size_t index);

// The records a device list offers (block count not 0), as record indices in record order.
std::vector<uint8_t> UsableDeviceIndices(std::span<const uint8_t> image);

// The multiplier code a fresh set-up starts with: the first code when the image lists any,
// else 0x10 (1.0).
uint8_t DefaultMultiplierCode(const ParameterHeader& header);

}  // namespace qel::setup::prm
