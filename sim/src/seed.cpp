/*
 * Builds the writer's initial stored state from host files: images in raw binary or Intel HEX,
 * parameter files and setting files. Image bytes are wrapped in a StoredImage with block padding,
 * a CRC and the file's timestamp, and the collected seed is then applied to a Nand. SeedState
 * opens the state directory, which loads what is already there, and stores the seed over it.
 */
#include "sim/seed.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <ctime>

#include "file_io.h"
#include "intel_hex.h"
#include "sim/checksums.h"

namespace sim {
namespace {

constexpr size_t kBlock = 512;
constexpr size_t kMinParameterFile = 10;  // up to its number at bytes 6..9

// Gives the modification time as fourteen digits, YYYYMMDDhhmmss in local time, or fourteen '0'
// characters if stat fails.
std::string FileTimestamp(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::string(14, '0');
    struct tm local {};
    localtime_r(&info.st_mtime, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return text;
}

// The extension check ignores case, so "FW.HEX" counts as HEX.
bool IsHexName(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".hex" || extension == ".ihx" || extension == ".h86";
}

}  // namespace

StoredImage MakeStoredImage(std::string name, std::vector<uint8_t> bytes, uint32_t highestAddress,
                            std::string timestamp, uint8_t option) {
    // Pads with 0xFF up to a multiple of 512 bytes, so 1000 bytes become 1024. The length and crc
    // cover the padded data, while end keeps the caller's highest address.
    bytes.resize((bytes.size() + kBlock - 1) / kBlock * kBlock, 0xFF);
    StoredImage image;
    image.name = std::move(name);
    image.info.option = option;
    image.info.start = 0;
    image.info.end = highestAddress;
    image.info.length = uint32_t(bytes.size());
    image.info.crc = Crc32Bzip2(bytes);
    // The field is prefilled with '0', so a short timestamp leaves trailing zeros and a long one
    // is cut to the field's size.
    std::fill(image.info.timestamp.begin(), image.info.timestamp.end(), '0');
    std::copy_n(timestamp.begin(), std::min(timestamp.size(), image.info.timestamp.size()),
                image.info.timestamp.begin());
    image.data = std::move(bytes);
    return image;
}

Result<StoredImage> LoadImageFile(const std::filesystem::path& path) {
    bool hex = IsHexName(path);
    // HEX text takes somewhat more than twice the bytes it describes.
    auto content = ReadWholeFile(path, hex ? 4 * kMaxImageSize : kMaxImageSize);
    if (!content) return content.error();
    std::vector<uint8_t> bytes = std::move(content.value());
    if (hex) {
        auto parsed = ParseIntelHex(bytes, uint32_t(kMaxImageSize));
        if (!parsed) return Error{parsed.error().code, path.string() + ": " + parsed.error().text};
        bytes = std::move(parsed.value().bytes);
    }
    if (bytes.empty()) return Error{ErrorCode::BadFormat, path.string() + " holds no image data"};
    // Images are placed from address 0, so the last loaded byte has the highest address; a single
    // loaded byte gives 0.
    uint32_t highest = uint32_t(bytes.size() - 1);
    return MakeStoredImage(path.filename().string(), std::move(bytes), highest,
                           FileTimestamp(path));
}

Result<std::vector<uint8_t>> LoadParameterFile(const std::filesystem::path& path) {
    auto bytes = ReadWholeFile(path, kFileImageSize);
    if (!bytes) return bytes.error();
    // Ten bytes is the minimum because the parameter number sits at bytes 6..9.
    if (bytes.value().size() < kMinParameterFile) {
        return Error{ErrorCode::BadFormat, path.string() + " is too short for a parameter file"};
    }
    return bytes;
}

Result<std::vector<uint8_t>> LoadSettingFile(const std::filesystem::path& path) {
    auto bytes = ReadWholeFile(path, kFileImageSize);
    if (!bytes) return bytes.error();
    if (bytes.value().size() != kFileImageSize) {
        return Error{ErrorCode::BadFormat, path.string() + " is not a 16384-byte setting file"};
    }
    return bytes;
}

// Stores parameter files, then settings, then images, then the default slot, and stops at the
// first error; anything stored before that error stays stored. Each parameter file is keyed by its
// own bytes 6..9.
Status ApplySeed(Nand& nand, const Seed& seed) {
    for (const auto& prm : seed.parameterFiles) {
        if (prm.size() < kMinParameterFile || prm.size() > kFileImageSize) {
            return Error{ErrorCode::BadFormat, "a parameter file has 10 to 16384 bytes"};
        }
        PrmNumber number{prm[6], prm[7], prm[8], prm[9]};
        if (auto error = nand.StoreParameterFile(number, prm)) return error;
    }
    for (const auto& [slot, setting] : seed.settings) {
        if (auto error = nand.StoreSetting(slot, setting)) return error;
    }
    for (const auto& [slot, image] : seed.images) {
        if (auto error = nand.StoreImage(slot, image)) return error;
    }
    if (seed.defaultSlot) {
        if (auto error = nand.SetDefaultSlot(*seed.defaultSlot)) return error;
    }
    return std::nullopt;
}

Status SeedState(const std::filesystem::path& stateDir, const Seed& seed) {
    auto nand = Nand::Open(stateDir);
    if (!nand) return nand.error();
    return ApplySeed(nand.value(), seed);
}

}  // namespace sim
