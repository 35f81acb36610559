// Checksums the writer computes: the frame CRC, the image CRC of the image information and the
// 16-bit sums it reports for stored images and target devices.
#pragma once

#include <cstdint>
#include <span>

namespace sim {

// Frame checksum: CRC-16/KERMIT (poly 0x1021 reflected, init 0, no final XOR).
uint16_t Crc16Kermit(std::span<const uint8_t> bytes);

// Image checksum of the image information: CRC-32/BZIP2 (poly 0x04C11DB7, MSB first, init and
// final XOR 0xFFFFFFFF).
uint32_t Crc32Bzip2(std::span<const uint8_t> bytes);

// 0 minus the sum of the bytes, in 16-bit arithmetic.
uint16_t NegatedSum16(std::span<const uint8_t> bytes);

}  // namespace sim
