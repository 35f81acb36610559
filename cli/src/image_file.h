// Loading an image or firmware file through the library's loader, without a writer: the flat
// image from address 0 with its range, its checksum and the file's time.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "commands/loaded_image.h"
#include "language.h"

namespace qelcli {

using qel::commands::LoadedImage;

struct LoadFailure {
    uint32_t code = 0;  // the loader's code (QelHEX_...); 0 when the load could not start
    std::string text;   // what is wrong, and where
};

// markerMode: 0 program image, 1 single-writer firmware, 2 gang-writer firmware.
std::variant<LoadedImage, LoadFailure> LoadImageFile(const std::string& path, uint32_t markerMode,
                                                     std::chrono::milliseconds timeout,
                                                     Language language);

}  // namespace qelcli
