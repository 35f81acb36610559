// Bounds-checked reading and writing of fixed-layout byte records. Untrusted bytes (writer
// answers, files) are only ever parsed through ByteReader: a short buffer yields nullopt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qel {

// Reads forward through a span it does not own, so the bytes must outlive the reader. Each read
// checks remaining() first; on a shortfall it returns nullopt or false and leaves the position
// unchanged.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // pos_ only advances after a bounds check, so it never exceeds bytes_.size() and this
    // subtraction cannot wrap.
    size_t remaining() const { return bytes_.size() - pos_; }
    size_t position() const { return pos_; }

    std::optional<uint8_t> u8() {
        if (remaining() < 1) return std::nullopt;
        return bytes_[pos_++];
    }
    std::optional<uint16_t> be16() {
        if (remaining() < 2) return std::nullopt;
        // Bytes 0x12 0x34 give 0x1234 here; le16 reads the same two bytes as 0x3412.
        uint16_t v = uint16_t(bytes_[pos_] << 8 | bytes_[pos_ + 1]);
        pos_ += 2;
        return v;
    }
    std::optional<uint32_t> be32() {
        if (remaining() < 4) return std::nullopt;
        // Each byte is widened to uint32_t before the shift. A uint8_t promotes to int, and 0x80
        // shifted left by 24 would overflow int.
        uint32_t v = uint32_t(bytes_[pos_]) << 24 | uint32_t(bytes_[pos_ + 1]) << 16 |
                     uint32_t(bytes_[pos_ + 2]) << 8 | bytes_[pos_ + 3];
        pos_ += 4;
        return v;
    }
    std::optional<uint16_t> le16() {
        if (remaining() < 2) return std::nullopt;
        uint16_t v = uint16_t(bytes_[pos_] | bytes_[pos_ + 1] << 8);
        pos_ += 2;
        return v;
    }
    std::optional<uint32_t> le32() {
        if (remaining() < 4) return std::nullopt;
        uint32_t v = bytes_[pos_] | uint32_t(bytes_[pos_ + 1]) << 8 |
                     uint32_t(bytes_[pos_ + 2]) << 16 | uint32_t(bytes_[pos_ + 3]) << 24;
        pos_ += 4;
        return v;
    }
    // Copies exactly out.size() bytes; false (and nothing consumed) when fewer remain.
    bool copy(std::span<uint8_t> out) {
        if (remaining() < out.size()) return false;
        if (!out.empty()) std::memcpy(out.data(), bytes_.data() + pos_, out.size());
        pos_ += out.size();
        return true;
    }
    // Returns a view into the same buffer, not a copy, and it is valid only as long as those bytes
    // are.
    std::optional<std::span<const uint8_t>> take(size_t n) {
        if (remaining() < n) return std::nullopt;
        auto s = bytes_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    bool skip(size_t n) {
        if (remaining() < n) return false;
        pos_ += n;
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

// Appends to an owned vector, and every writer returns *this so calls chain. The wide forms are
// built from narrower ones, so be32(0x12345678) emits 12 34 56 78 and le32 emits 78 56 34 12.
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
    std::vector<uint8_t>& data() { return bytes_; }
    // Moves the buffer out, leaving bytes_ in a moved-from state.
    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

// Copies a NUL-terminated text into a fixed field, truncating and always terminating.
inline void CopyText(char* field, size_t fieldSize, const char* text) {
    if (fieldSize == 0) return;
    // The length is capped at fieldSize-1 to leave room for the terminator. With fieldSize 4,
    // "hello" becomes "hel" plus a NUL, and a null text yields an empty field.
    size_t n = text ? strnlen(text, fieldSize - 1) : 0;
    if (n) std::memcpy(field, text, n);
    field[n] = '\0';
}

// N is deduced from the array type, so the size passed on always matches the field.
template <size_t N>
void CopyText(char (&field)[N], const char* text) {
    CopyText(field, N, text);
}

}  // namespace qel
