/*
 * Copies a finished load's facts and bytes out of the loader's context into a LoadedImage. It also
 * reads the current setting's operation range from the session's setting image, so that an image's
 * address span can be checked against it.
 */
#include "loaded_image.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "session_facts.h"
#include "setup/setting_layout.h"

namespace qel::commands {
namespace {

// Each field is cut modulo its width, so the text stays fourteen digits; year 2024, month 3, day 7
// give "20240307" before the time.
std::string Timestamp(const HexProgressRecord& record) {
    char text[32];
    std::snprintf(text, sizeof text, "%04u%02u%02u%02u%02u%02u", record.FileYear % 10000,
                  record.FileMonth % 100, record.FileDay % 100, record.FileHour % 100,
                  record.FileMinute % 100, record.FileSecond % 100);
    return text;
}

}  // namespace

LoadedImage ImageFromLoad(const HexLoadContext& load, const HexProgressRecord& record,
                          const std::string& path) {
    LoadedImage image;
    image.fileName = std::filesystem::path(path).filename().string();
    image.start = load.ImageStart;
    image.end = load.ImageEnd;
    image.size = load.ImageSize;
    image.lowAddress = load.LowAddress;
    image.checksum = load.ImageChecksum;
    image.timestamp = Timestamp(record);
    // The loader's buffer covers the whole address space: ImageSize never leaves it.
    const uint32_t size = std::min<uint32_t>(image.size, QelHEX_ADDRESS_SPACE);
    // Copies from address 0, with the size clamped to the loader's address space.
    image.bytes.assign(load.Image, load.Image + size);
    return image;
}

SettingRange SettingRangeOf(const SessionBlock& session) {
    return {ImageLe32(session.SettingImage, setup::set::kRangeStart),
            ImageLe32(session.SettingImage, setup::set::kRangeEnd)};
}

std::optional<SettingRange> ImageOutsideSettingRange(const SessionBlock& session, uint32_t low,
                                                     uint32_t high) {
    const SettingRange range = SettingRangeOf(session);
    // Both ends count as inside: for a range 0x1000..0x1FFF, an image 0x1000..0x1FFF passes, while
    // a high of 0x2000 returns the range.
    if (low >= range.start && high <= range.end) return std::nullopt;
    return range;
}

}  // namespace qel::commands
