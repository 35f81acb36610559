// File helpers of the simulator: whole-file reads with a size cap, and atomic replacement.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "sim/types.h"

namespace sim {

// Reads the whole file; a file larger than maxSize is refused with TooLarge.
Result<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path, size_t maxSize);

// Writes `bytes` to a temporary file beside `path`, flushes it to disk and renames it over
// `path`, so that a reader sees either the old or the new content, never a mix.
Status WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace sim
