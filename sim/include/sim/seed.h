// Seeding a writer's storage from files, so that tests and users start from a prepared writer:
// parameter files, setting files for slots, the default slot and images from binary or Intel
// HEX files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/nand.h"
#include "sim/types.h"

namespace sim {

struct Seed {
    std::vector<std::vector<uint8_t>> parameterFiles;  // stored under their bytes 6..9
    std::map<int, std::vector<uint8_t>> settings;      // slot -> 16384-byte setting image
    std::optional<int> defaultSlot;
    std::map<int, StoredImage> images;  // slot -> image (the single writer uses slot 1)
};

// An image as the host would send it: `bytes` from address 0, padded with 0xFF to a multiple
// of 512, with its information (end = highestAddress, CRC-32/BZIP2, time stamp YYYYMMDDhhmmss).
StoredImage MakeStoredImage(std::string name, std::vector<uint8_t> bytes, uint32_t highestAddress,
                            std::string timestamp, uint8_t option = 0);

// Image from a file: Intel HEX when the name ends in .hex, .ihx or .h86, else raw binary from
// address 0. The time stamp is the file's modification time.
Result<StoredImage> LoadImageFile(const std::filesystem::path& path);
// A parameter file: 10 to 16384 bytes.
Result<std::vector<uint8_t>> LoadParameterFile(const std::filesystem::path& path);
// A setting file: exactly 16384 bytes.
Result<std::vector<uint8_t>> LoadSettingFile(const std::filesystem::path& path);

// Stores everything the seed holds; the first failure stops it.
Status ApplySeed(Nand& nand, const Seed& seed);
Status SeedState(const std::filesystem::path& stateDir, const Seed& seed);

}  // namespace sim
