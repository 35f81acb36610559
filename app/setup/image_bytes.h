// Little-endian access to the 16384-byte images. Reads from an image of unknown origin go through
// ImageReader and yield nullopt beyond its end; writes into a setting image use offsets that are
// checked at compile time, or at run time where the offset is computed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qel::setup {

inline constexpr size_t kImageSize = 16384;

using SettingImageSpan = std::span<uint8_t, kImageSize>;

class ImageReader {
  public:
    explicit ImageReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t size() const { return bytes_.size(); }
    bool holds(size_t offset, size_t count) const {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }

    std::optional<uint8_t> u8(size_t offset) const {
        if (!holds(offset, 1)) return std::nullopt;
        return bytes_[offset];
    }
    std::optional<uint16_t> le16(size_t offset) const {
        if (!holds(offset, 2)) return std::nullopt;
        return uint16_t(bytes_[offset] | bytes_[offset + 1] << 8);
    }
    std::optional<uint32_t> le32(size_t offset) const {
        if (!holds(offset, 4)) return std::nullopt;
        return uint32_t(bytes_[offset]) | uint32_t(bytes_[offset + 1]) << 8 |
               uint32_t(bytes_[offset + 2]) << 16 | uint32_t(bytes_[offset + 3]) << 24;
    }
    std::optional<std::span<const uint8_t>> bytes(size_t offset, size_t count) const {
        if (!holds(offset, count)) return std::nullopt;
        return bytes_.subspan(offset, count);
    }
    // A NUL-terminated text inside a fixed field; a full field without NUL is taken whole.
    std::optional<std::string> text(size_t offset, size_t fieldSize) const;

  private:
    std::span<const uint8_t> bytes_;
};

template <size_t Offset>
void PutU8(SettingImageSpan image, uint8_t value) {
    static_assert(Offset < kImageSize);
    image[Offset] = value;
}

template <size_t Offset>
void PutLe16(SettingImageSpan image, uint16_t value) {
    static_assert(Offset + 2 <= kImageSize);
    image[Offset] = uint8_t(value);
    image[Offset + 1] = uint8_t(value >> 8);
}

template <size_t Offset>
void PutLe32(SettingImageSpan image, uint32_t value) {
    static_assert(Offset + 4 <= kImageSize);
    for (size_t i = 0; i < 4; ++i) image[Offset + i] = uint8_t(value >> (8 * i));
}

template <size_t Offset, size_t Count>
void PutBytes(SettingImageSpan image, std::span<const uint8_t, Count> bytes) {
    static_assert(Offset + Count <= kImageSize);
    for (size_t i = 0; i < Count; ++i) image[Offset + i] = bytes[i];
}

// Run-time offset: false, and nothing written, when the value would not fit.
inline bool PutLe32At(std::span<uint8_t> image, size_t offset, uint32_t value) {
    if (offset > image.size() || image.size() - offset < 4) return false;
    for (size_t i = 0; i < 4; ++i) image[offset + i] = uint8_t(value >> (8 * i));
    return true;
}

}  // namespace qel::setup
