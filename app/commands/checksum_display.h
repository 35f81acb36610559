// The checksum display of the image stored in the writer: the writer's 16-bit sum and the two
// CRC sums of the image read back, worded as the operator's programs show them.
#pragma once

#include <string>

#include "checksums.h"
#include "devctl/qel.h"

namespace qel::commands {

// The writer's checksum of its stored image: its two bytes in the order held, "%02X" each.
std::string StoredChecksumText(const SessionBlock& session);

// The message: both CRC sums for an image of up to 1 MiB, "--Over--" for the 1 MiB sum up to
// 2 MiB, only the device checksum beyond (the gang program's short form ends in four blanks).
std::string ChecksumDisplayText(const std::string& deviceChecksum, const CrcSums& sums, bool gang);

}  // namespace qel::commands
