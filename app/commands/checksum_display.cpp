/*
 * Formats the writer's stored-image checksum and the checksum message, whose layout depends on
 * which of the two CRC sums ChecksumDisplaySums could compute.
 */
#include "checksum_display.h"

#include <cstdio>
#include <cstring>

#include "hex_text.h"

namespace qel::commands {

std::string StoredChecksumText(const SessionBlock& session) {
    uint8_t held[2];
    // The first two bytes of the field are copied in memory order, so the text follows its layout
    // in memory rather than its numeric value.
    std::memcpy(held, &session.StoredImageChecksum, sizeof held);
    return HexBytes(held);
}

std::string ChecksumDisplayText(const std::string& deviceChecksum, const CrcSums& sums, bool gang) {
    // A missing 2 MiB sum means the image is over 2 MiB, so the 1 MiB sum is missing too.
    if (!sums.first2M) return "\nDevice Checksum       : " + deviceChecksum + (gang ? "    " : "");
    return "\nDevice Checksum      : " + deviceChecksum +
           "\nRA4 Algorithm\n  CRC sum(32bit:1M)  : " +
           (sums.first1M ? Hex32(*sums.first1M) : std::string("--Over--")) +
           "\n  CRC sum(32bit:2M)  : " + Hex32(*sums.first2M);
}

}  // namespace qel::commands
