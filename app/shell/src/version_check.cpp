/*
 * Turns version bytes as received into MAJOR*256+MINOR values and compares them with the oldest
 * units and writers this program accepts. The unit check skips empty sockets and returns a
 * disagreement as soon as it appears, before any age result.
 */
#include "version_check.h"

#include <cstring>
#include <optional>

namespace qelshell {
namespace {

constexpr uint16_t kNoUnit = 0xFFFF;
constexpr uint16_t kOldestUnit = 0x0202;
constexpr uint16_t kOldestGangWriter = 0x0102;
constexpr uint16_t kOldestSingleWriter = 0x0203;

}  // namespace

uint16_t VersionValue(uint16_t bytesAsReceived) {
    uint8_t bytes[2];
    std::memcpy(bytes, &bytesAsReceived, sizeof bytes);
    // bytes[0] is the major whatever the host's byte order: bytes 0x02, 0x03 in memory give
    // 0x0203.
    return uint16_t(bytes[0] << 8 | bytes[1]);
}

UnitCheck CheckUnits(std::span<const uint16_t> unitVersions) {
    std::optional<uint16_t> first;
    bool old = false;
    for (uint16_t raw : unitVersions) {
        if (raw == kNoUnit) continue;
        const uint16_t value = VersionValue(raw);
        if (first && *first != value) return UnitCheck::VersionsDiffer;
        first = value;
        if (value < kOldestUnit) old = true;
    }
    return old ? UnitCheck::FirmwareOld : UnitCheck::Ok;
}

bool WriterFirmwareOld(uint16_t version, bool gang) {
    return version < (gang ? kOldestGangWriter : kOldestSingleWriter);
}

}  // namespace qelshell
