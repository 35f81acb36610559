// The check a parameter image passes before it is registered: its CRC-32, then its version.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "setup/setup_messages.h"

namespace qel::setup {

// CRC-32 (ISO 3309) of bytes 6..16383, as stored little-endian at offset 2; nullopt when the
// image is shorter than 16384 bytes.
std::optional<uint32_t> ParameterImageCrc(std::span<const uint8_t> image);

// nullopt when the image can be used, else the refusal (short image, CRC mismatch, version
// above 6).
std::optional<SetupFault> CheckParameterImage(std::span<const uint8_t> image);

}  // namespace qel::setup
