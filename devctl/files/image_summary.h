// Figures the application reads from a loaded image: its size in blocks, its 16-bit checksum and
// the firmware marker check.
#pragma once

#include <cstdint>
#include <span>

namespace qel::files {

// Length from address 0 in whole 512-byte blocks that covers `highAddress`.
constexpr uint32_t ImageSizeCovering(uint32_t highAddress) {
    return (highAddress + 512u) & ~uint32_t(511);
}

// 0 minus the byte sum of image[low..high], in 16-bit arithmetic. Requires low <= high <
// image.size().
uint16_t ImageChecksum(std::span<const uint8_t> image, uint32_t low, uint32_t high);

// Whether the image passes the firmware check of `markerMode` (true when the mode asks for
// none): the ten bytes at low + 0x70 must hold the variant's marker text, NUL-terminated.
bool FirmwareMarkerMatches(std::span<const uint8_t> image, uint32_t low, uint32_t markerMode);

}  // namespace qel::files
