// Everything a setting build takes from the parameter image, read and checked once. The image
// comes from a file or from the writer, so each offset it implies (device record, block table
// slice, parameter set, data blocks) is checked against the image before any byte is copied.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "setup/parameter_image.h"
#include "setup/setup_messages.h"

namespace qel::setup {

inline constexpr uint32_t kNoDataBlock16 = 0x0000FFFF;  // slots 50 and 51
inline constexpr uint32_t kNoDataBlock32 = 0xFFFFFFFF;  // slot 52

// Parameter-set entries that hold image offsets of the three data blocks.
inline constexpr size_t kDataBlockAEntry = 50;
inline constexpr size_t kDataBlockBEntry = 51;
inline constexpr size_t kDataBlockCEntry = 52;

struct ParameterSelection {
    std::array<uint8_t, 46> header{};       // image bytes 2..47
    std::array<uint8_t, 16> familyBlock{};  // image bytes 48..63
    uint8_t family = 0;
    uint8_t subKind = 0;
    uint8_t settingByte = 0;  // image byte 95
    uint8_t interfaceIndex = 0;
    prm::InterfaceRecord interface;
    uint8_t deviceIndex = 0;
    prm::DeviceRecord device;
    std::vector<uint32_t> blockEnds;  // the device's own block end addresses
    std::array<uint32_t, prm::kParameterSetEntries> parameterSet{};
    std::optional<std::array<uint8_t, 120>> dataBlockA;
    std::optional<std::array<uint8_t, 360>> dataBlockB;
    std::optional<std::array<uint8_t, 32>> dataBlockC;
};

using SelectionResult = std::variant<ParameterSelection, SetupFault>;

// Reads the parts of the parameter image that a build for this device needs, refusing with a
// fault when the image is too short or names records, blocks or data outside itself.
SelectionResult SelectDevice(std::span<const uint8_t> parameterImage, uint8_t deviceIndex);

}  // namespace qel::setup
