/*
 * Computes three checksums over byte spans: CRC-16/KERMIT and CRC-32/BZIP2 through Boost's
 * parameterised CRC, and a 16-bit negated byte sum.
 */
#include "sim/checksums.h"

#include <boost/crc.hpp>

namespace sim {

uint16_t Crc16Kermit(std::span<const uint8_t> bytes) {
    boost::crc_optimal<16, 0x1021, 0, 0, true, true> crc;
    crc.process_bytes(bytes.data(), bytes.size());
    return crc.checksum();
}

uint32_t Crc32Bzip2(std::span<const uint8_t> bytes) {
    boost::crc_optimal<32, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, false, false> crc;
    crc.process_bytes(bytes.data(), bytes.size());
    return crc.checksum();
}

uint16_t NegatedSum16(std::span<const uint8_t> bytes) {
    uint16_t sum = 0;
    for (uint8_t b : bytes) sum = uint16_t(sum + b);
    // Two's complement of the sum, so the sum plus the result is zero mod 65536; for example,
    // bytes 01 02 give 0xFFFD.
    return uint16_t(0 - sum);
}

}  // namespace sim
