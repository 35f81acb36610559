// The version checks after a successful start: the writer's own firmware, and (gang) whether the
// socket units agree and are recent enough.
#pragma once

#include <cstdint>
#include <span>

namespace qelshell {

enum class UnitCheck { Ok, VersionsDiffer, FirmwareOld };

// A version as MAJOR * 256 + MINOR from the two bytes as received (major first in memory).
uint16_t VersionValue(uint16_t bytesAsReceived);

// The units' versions, bytes as received; 0xFFFF marks a socket without a unit.
UnitCheck CheckUnits(std::span<const uint16_t> unitVersions);

// The writer's own version (MAJOR * 256 + MINOR) is below what this program needs.
bool WriterFirmwareOld(uint16_t version, bool gang);

}  // namespace qelshell
