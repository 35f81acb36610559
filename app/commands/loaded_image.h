// An image (program or firmware) that the library's loader has finished, taken out of its load
// context, and the checks a front end makes before sending it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devctl/qel.h"

namespace qel::commands {

struct LoadedImage {
    std::string fileName;        // the name without its folder
    std::vector<uint8_t> bytes;  // `size` bytes from address 0
    uint32_t start = 0;
    uint32_t end = 0;   // highest address
    uint32_t size = 0;  // whole 512-byte blocks covering `end`
    uint32_t lowAddress = 0;
    uint16_t checksum = 0;
    std::string timestamp;  // YYYYMMDDhhmmss of the file's last change, local time
};

// The image of a finished load whose final record (`record`, error code 0) has been fetched;
// `path` is the file as the operator chose it.
LoadedImage ImageFromLoad(const HexLoadContext& load, const HexProgressRecord& record,
                          const std::string& path);

// The writer takes images of at most 4 MiB from the PC.
inline constexpr uint32_t kMaxDownloadImage = 0x400000;

// The operation range S..E of the session's current (default) setting. An image whose data lies
// outside it downloads, but every socket then fails: the front ends warn before that.
struct SettingRange {
    uint32_t start = 0;
    uint32_t end = 0;
};
SettingRange SettingRangeOf(const SessionBlock& session);
// The range when data from `low` to `high` does not lie within it.
std::optional<SettingRange> ImageOutsideSettingRange(const SessionBlock& session, uint32_t low,
                                                     uint32_t high);

}  // namespace qel::commands
