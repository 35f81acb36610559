// The writer's NAND storage: parameter files by number, eight setting slots, the default slot,
// one image per slot, firmware versions, firmware images and the log counters.
//
// With a state directory every change is written there first (a temporary file renamed over
// the old one), and only then taken into memory: a failed write leaves both the file and the
// stored content as they were. Without a directory the storage lives in memory.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/types.h"

namespace sim {

inline constexpr size_t kFileImageSize = 16384;  // parameter and setting images
inline constexpr size_t kImageInfoSize = 31;
inline constexpr size_t kMaxImageSize = 0x800000;  // the writer's 8 MiB image limit
inline constexpr size_t kMaxParameterFiles = 50;
inline constexpr size_t kLogHistorySize = 31;

// The image information the host sends with an image (numbers big-endian on the wire).
struct ImageInfo {
    uint8_t option = 0;  // 1 = the image carries the security flag (upload refused)
    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t length = 0;
    uint32_t crc = 0;                  // CRC-32/BZIP2 of the `length` image bytes
    std::array<char, 14> timestamp{};  // YYYYMMDDhhmmss

    std::vector<uint8_t> Encode() const;
    static std::optional<ImageInfo> Decode(std::span<const uint8_t> bytes);
};

struct StoredImage {
    std::string name;
    ImageInfo info;
    std::vector<uint8_t> data;  // image bytes from address 0
};

struct LogCounters {
    uint32_t ok = 0;
    uint32_t ng = 0;
    std::vector<uint16_t> history;  // target status codes of NG results, most recent first
};

struct Versions {
    FirmwareVersion writer{1, 5};
    uint16_t build = 42;
    std::array<FirmwareVersion, 8> sockets{};  // filled from the release version by default
};

// A parameter-file number: image bytes 6..9, kept in their order.
using PrmNumber = std::array<uint8_t, 4>;

class Nand {
  public:
    // Loads the state directory (created when missing); an empty path gives memory storage.
    static Result<Nand> Open(const std::filesystem::path& dir);

    const std::filesystem::path& Directory() const { return dir_; }

    const std::map<PrmNumber, std::vector<uint8_t>>& ParameterFiles() const { return prms_; }
    const std::vector<uint8_t>* ParameterFile(const PrmNumber& number) const;
    Status StoreParameterFile(const PrmNumber& number, std::vector<uint8_t> image);

    const std::vector<uint8_t>* Setting(int slot) const;
    Status StoreSetting(int slot, std::vector<uint8_t> image);
    Status DeleteSetting(int slot);

    std::optional<int> DefaultSlot() const { return defaultSlot_; }
    Status SetDefaultSlot(std::optional<int> slot);

    const StoredImage* Image(int slot) const;
    Status StoreImage(int slot, StoredImage image);
    Status DeleteImage(int slot);

    const std::optional<Versions>& StoredVersions() const { return versions_; }
    Status StoreVersions(const Versions& versions);

    const LogCounters& Log() const { return log_; }
    Status StoreLog(const LogCounters& log);

    // kind: "writer" or "sockets".
    Status StoreFirmware(const std::string& kind, std::span<const uint8_t> image);

  private:
    Status Load();
    Status Write(const std::filesystem::path& relative, std::span<const uint8_t> bytes);
    Status Remove(const std::filesystem::path& relative);

    std::filesystem::path dir_;
    std::map<PrmNumber, std::vector<uint8_t>> prms_;
    std::map<int, std::vector<uint8_t>> settings_;
    std::optional<int> defaultSlot_;
    std::map<int, StoredImage> images_;
    std::optional<Versions> versions_;
    LogCounters log_;
};

bool ValidSlot(int slot);

}  // namespace sim
