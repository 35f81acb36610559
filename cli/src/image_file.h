// Loading an image or firmware file through the library's loader, without a writer: the flat
// image from address 0 with its range, its checksum and the file's time.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "language.h"

namespace qelcli {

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

// markerMode: 0 program image, 1 single-writer firmware, 2 gang-writer firmware.
std::variant<LoadedImage, std::string> LoadImageFile(const std::string& path, uint32_t markerMode,
                                                     std::chrono::milliseconds timeout,
                                                     Language language);

}  // namespace qelcli
