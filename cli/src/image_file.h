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

// markerMode: 0 program image, 1 single-writer firmware, 2 gang-writer firmware.
std::variant<LoadedImage, std::string> LoadImageFile(const std::string& path, uint32_t markerMode,
                                                     std::chrono::milliseconds timeout,
                                                     Language language);

}  // namespace qelcli
