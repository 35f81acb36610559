// The three CRC parameter sets the front ends compute (Boost.CRC), named by their catalogue names.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace qel::commands {

// CRC-32/ISO-HDLC: the check of a parameter image.
uint32_t Crc32IsoHdlc(std::span<const uint8_t> bytes);
// CRC-32/BZIP2: the image CRC sent with a download and stored by the writer.
uint32_t Crc32Bzip2(std::span<const uint8_t> bytes);
// CRC-32/MPEG-2: the "CRC sum" values of the checksum display.
uint32_t Crc32Mpeg2(std::span<const uint8_t> bytes);

// The two CRC sums of a stored image: its first 1 MiB and 2 MiB, padded with 0xFF. A sum is
// left out when the image is longer than the span it covers.
struct CrcSums {
    std::optional<uint32_t> first1M;
    std::optional<uint32_t> first2M;
};
CrcSums ChecksumDisplaySums(std::span<const uint8_t> image);

}  // namespace qel::commands
