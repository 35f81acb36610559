// Bounds-checked reading and writing of byte records for the simulator. Everything a host sends
// and everything read from the state directory is parsed through ByteReader: a short buffer
// yields nullopt, never a read past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace sim {

class ByteReader {
  public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t remaining() const { return bytes_.size() - pos_; }

    std::optional<uint8_t> u8() {
        if (remaining() < 1) return std::nullopt;
        return bytes_[pos_++];
    }
    std::optional<uint16_t> be16() {
        auto b = take(2);
        if (!b) return std::nullopt;
        return uint16_t((*b)[0] << 8 | (*b)[1]);
    }
    std::optional<uint32_t> be32() {
        auto b = take(4);
        if (!b) return std::nullopt;
        return uint32_t((*b)[0]) << 24 | uint32_t((*b)[1]) << 16 | uint32_t((*b)[2]) << 8 | (*b)[3];
    }
    std::optional<uint32_t> le32() {
        auto b = take(4);
        if (!b) return std::nullopt;
        return uint32_t((*b)[3]) << 24 | uint32_t((*b)[2]) << 16 | uint32_t((*b)[1]) << 8 | (*b)[0];
    }
    std::optional<std::span<const uint8_t>> take(size_t n) {
        if (remaining() < n) return std::nullopt;
        auto s = bytes_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    std::span<const uint8_t> rest() {
        auto s = bytes_.subspan(pos_);
        pos_ = bytes_.size();
        return s;
    }

  private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

class ByteWriter {
  public:
    ByteWriter& u8(uint8_t v) {
        bytes_.push_back(v);
        return *this;
    }
    ByteWriter& be16(uint16_t v) { return u8(uint8_t(v >> 8)).u8(uint8_t(v)); }
    ByteWriter& be32(uint32_t v) { return be16(uint16_t(v >> 16)).be16(uint16_t(v)); }
    ByteWriter& le16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
    ByteWriter& le32(uint32_t v) { return le16(uint16_t(v)).le16(uint16_t(v >> 16)); }
    ByteWriter& bytes(std::span<const uint8_t> b) {
        bytes_.insert(bytes_.end(), b.begin(), b.end());
        return *this;
    }
    // Writes the text and pads (or cuts) it to exactly `size` bytes with NUL.
    ByteWriter& text(std::string_view t, size_t size) {
        for (size_t i = 0; i < size; ++i) u8(i < t.size() ? uint8_t(t[i]) : 0);
        return *this;
    }
    ByteWriter& fill(uint8_t v, size_t n) {
        bytes_.insert(bytes_.end(), n, v);
        return *this;
    }
    size_t size() const { return bytes_.size(); }
    std::vector<uint8_t> take() { return std::move(bytes_); }

  private:
    std::vector<uint8_t> bytes_;
};

// Little-endian 32-bit value at `offset`, or nullopt when the record is too short.
inline std::optional<uint32_t> Le32At(std::span<const uint8_t> bytes, size_t offset) {
    if (offset > bytes.size()) return std::nullopt;
    return ByteReader(bytes.subspan(offset)).le32();
}

}  // namespace sim
