/*
 * Refuses a parameter image by length, then by CRC, then by version, turning each refusal into a
 * SetupFault whose arguments the message shows; bytes past 16384 are never read.
 */
#include "setup/parameter_image_check.h"

#include <boost/crc.hpp>
#include <cstdio>
#include <string>

#include "setup/image_bytes.h"
#include "setup/parameter_image.h"

namespace qel::setup {
namespace {

std::string Hex8(uint32_t value) {
    char text[12];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

}  // namespace

std::optional<uint32_t> ParameterImageCrc(std::span<const uint8_t> image) {
    if (image.size() < kImageSize) return std::nullopt;
    boost::crc_32_type crc;
    // Bytes 0..5 hold the version and the stored CRC itself, so the sum starts after them.
    crc.process_bytes(image.data() + prm::kCrcStart, kImageSize - prm::kCrcStart);
    return crc.checksum();
}

std::optional<SetupFault> CheckParameterImage(std::span<const uint8_t> image) {
    auto computed = ParameterImageCrc(image);
    if (!computed) return Fault(SetupText::kImageTooShort, {std::to_string(image.size())});
    // The length check above makes the word at offset 2 and the byte at index 0 readable.
    const uint32_t stored = *ImageReader(image).le32(prm::kCrc);
    if (stored != *computed)
        return Fault(SetupText::kImageCrcMismatch, {Hex8(stored), Hex8(*computed)});
    const auto version = static_cast<int8_t>(image[prm::kVersion]);
    if (version > prm::kHighestVersion) {
        return Fault(SetupText::kImageVersionUnsupported, {std::to_string(version)});
    }
    return std::nullopt;
}

}  // namespace qel::setup
