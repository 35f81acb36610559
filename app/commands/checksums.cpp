/*
 * Computes three 32-bit CRC variants with Boost.CRC that differ only in bit reflection and final
 * XOR, and derives the display sums by padding an image to 2 MiB with 0xFF bytes.
 */
#include "checksums.h"

#include <algorithm>
#include <boost/crc.hpp>
#include <vector>

namespace qel::commands {
namespace {

constexpr size_t k1M = 0x100000;
constexpr size_t k2M = 0x200000;

using IsoHdlc = boost::crc_optimal<32, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, true, true>;
using Bzip2 = boost::crc_optimal<32, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, false, false>;
using Mpeg2 = boost::crc_optimal<32, 0x04C11DB7, 0xFFFFFFFF, 0x00000000, false, false>;

template <typename Crc>
uint32_t Compute(std::span<const uint8_t> bytes) {
    Crc crc;
    crc.process_bytes(bytes.data(), bytes.size());
    return crc.checksum();
}

}  // namespace

uint32_t Crc32IsoHdlc(std::span<const uint8_t> bytes) {
    return Compute<IsoHdlc>(bytes);
}

uint32_t Crc32Bzip2(std::span<const uint8_t> bytes) {
    return Compute<Bzip2>(bytes);
}

uint32_t Crc32Mpeg2(std::span<const uint8_t> bytes) {
    return Compute<Mpeg2>(bytes);
}

CrcSums ChecksumDisplaySums(std::span<const uint8_t> image) {
    // A short image is summed as if padded with 0xFF. For example, a 0x80000-byte image gets both
    // sums, and a 0x180000-byte one gets only first2M.
    std::vector<uint8_t> work(k2M, 0xFF);
    // The copy is capped at 2 MiB, so a longer image never writes past the buffer.
    std::copy_n(image.begin(), std::min(image.size(), k2M), work.begin());
    CrcSums sums;
    if (image.size() <= k1M) sums.first1M = Crc32Mpeg2(std::span(work).first(k1M));
    if (image.size() <= k2M) sums.first2M = Crc32Mpeg2(work);
    return sums;
}

}  // namespace qel::commands
