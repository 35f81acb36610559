/*
 * Turns Intel HEX text into a flat byte image that starts at address 0. Each line is trimmed, its
 * hex digits are decoded, and its length and checksum are checked. Data records are copied to the
 * current base plus their offset, growing the image with 0xFF. Segment and linear address records
 * set the base for the data records that follow. Reading stops at the end-of-file record, which
 * must be present, and at least one data byte must have been placed.
 */
#include "intel_hex.h"

#include <charconv>
#include <string>

namespace sim {
namespace {

constexpr uint8_t kData = 0x00;
constexpr uint8_t kEndOfFile = 0x01;
constexpr uint8_t kSegmentAddress = 0x02;
constexpr uint8_t kLinearAddress = 0x04;

Error Bad(size_t line, const std::string& why) {
    return Error{ErrorCode::BadFormat, "HEX line " + std::to_string(line) + ": " + why};
}

// Two hex digits per byte: an odd count, or any pair that from_chars does not consume fully,
// fails.
std::optional<std::vector<uint8_t>> HexBytes(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::vector<uint8_t> bytes(text.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto [end, ec] =
            std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, bytes[i], 16);
        if (ec != std::errc() || end != text.data() + 2 * i + 2) return std::nullopt;
    }
    return bytes;
}

}  // namespace

Result<HexImage> ParseIntelHex(std::span<const uint8_t> text, uint32_t addressLimit) {
    HexImage image;
    uint32_t base = 0;
    bool ended = false;
    std::string all(text.begin(), text.end());
    size_t lineNumber = 0;
    size_t pos = 0;
    while (pos < all.size() && !ended) {
        size_t eol = all.find('\n', pos);
        std::string_view line(all.data() + pos,
                              (eol == std::string::npos ? all.size() : eol) - pos);
        pos = eol == std::string::npos ? all.size() : eol + 1;
        ++lineNumber;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        if (line.empty()) continue;
        if (line[0] != ':') return Bad(lineNumber, "does not start with ':'");
        auto bytes = HexBytes(line.substr(1));
        // The smallest record is 5 bytes: count, two address bytes, type and checksum.
        if (!bytes || bytes->size() < 5) return Bad(lineNumber, "is not a record");
        const auto& r = *bytes;
        // A count of 3 needs 8 bytes: 5 fixed ones plus 3 data bytes.
        if (r.size() != size_t(r[0]) + 5) return Bad(lineNumber, "has a wrong length");
        uint8_t sum = 0;
        // All bytes, checksum included, must add up to 0 modulo 256.
        for (uint8_t b : r) sum = uint8_t(sum + b);
        if (sum != 0) return Bad(lineNumber, "has a wrong checksum");
        uint32_t offset = uint32_t(r[1]) << 8 | r[2];
        std::span<const uint8_t> data(r.data() + 4, r[0]);
        switch (r[3]) {
            case kData: {
                // Computed in 64 bits so it cannot wrap. It is one past the last byte: base
                // 0x10000, offset 0xFFF0 and 16 bytes give 0x20000.
                uint64_t last = uint64_t(base) + offset + data.size();
                if (last > addressLimit) return Bad(lineNumber, "lies beyond the image space");
                if (image.bytes.size() < last) image.bytes.resize(size_t(last), 0xFF);
                std::copy(data.begin(), data.end(), image.bytes.begin() + long(base + offset));
                break;
            }
            case kEndOfFile:
                ended = true;
                break;
            case kSegmentAddress:
                if (data.size() != 2) return Bad(lineNumber, "has a bad segment address");
                // The segment value times 16: 0x1000 gives base 0x10000.
                base = (uint32_t(data[0]) << 8 | data[1]) << 4;
                break;
            case kLinearAddress:
                if (data.size() != 2) return Bad(lineNumber, "has a bad linear address");
                // The linear value supplies the upper 16 bits: 0x0800 gives base 0x08000000.
                base = (uint32_t(data[0]) << 8 | data[1]) << 16;
                break;
            default:
                break;  // start addresses do not place data
        }
    }
    if (!ended) return Error{ErrorCode::BadFormat, "HEX text ends without an end-of-file record"};
    if (image.bytes.empty()) return Error{ErrorCode::BadFormat, "HEX text holds no data"};
    return image;
}

}  // namespace sim
