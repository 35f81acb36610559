/*
 * Formats byte ranges as S3 records and wraps the session's upload buffer in that format.
 * SRecordText writes one 16-byte line per address step. Each line's checksum sums the count, the
 * four address bytes and the data, and is stored as the one's complement of the low byte; the
 * fixed S7 line ends the text. UploadedImageText clamps the session's length and start to the
 * buffer before calling it.
 */
#include "srecord_writer.h"

#include <algorithm>
#include <cstdio>

namespace qel::commands {
namespace {

constexpr uint32_t kLineBytes = 16;
// Count byte 21: four address bytes, sixteen data bytes and the checksum byte.
constexpr uint8_t kCount = 4 + kLineBytes + 1;  // address, data, checksum
constexpr const char* kEndLine = "S70500000F10DB\r\n";

void AppendHex(std::string& out, uint8_t byte) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", byte);
    out += digits;
}

}  // namespace

std::string SRecordText(std::span<const uint8_t> data, uint32_t start, uint32_t end) {
    std::string out;
    // Each line takes 48 characters: "S3", 2 count, 8 address, 32 data, 2 checksum and CR LF.
    if (end > start) out.reserve(size_t(end - start) / kLineBytes * 48 + 64);
    // The address runs in 64 bits so that a start near 0xFFFFFFFF ends the loop instead of
    // wrapping to 0 and looping again.
    for (uint64_t address = start; address < end; address += kLineBytes) {
        uint32_t sum = kCount;
        out += "S3";
        AppendHex(out, kCount);
        for (int shift = 24; shift >= 0; shift -= 8) {
            const uint8_t byte = uint8_t(address >> shift);
            sum += byte;
            AppendHex(out, byte);
        }
        for (uint32_t k = 0; k < kLineBytes; ++k) {
            const uint64_t offset = address - start + k;
            const uint8_t byte = offset < data.size() ? data[size_t(offset)] : 0xFF;
            sum += byte;
            AppendHex(out, byte);
        }
        // For example, a sum of 0x1A3 keeps 0xA3, and 0x5C is written.
        AppendHex(out, uint8_t(~sum));
        out += "\r\n";
    }
    out += kEndLine;
    return out;
}

std::string UploadedImageText(const SessionBlock& session) {
    if (!session.UploadBuffer) return {};
    // The writer keeps the image as it was sent: from address 0, so address a is byte a of the
    // buffer whatever the start address says.
    const uint32_t length = std::min<uint32_t>(session.ImageLength, QelUPLOAD_BUFFER_SIZE);
    // A start beyond the length is clamped to it, which gives an empty range and only the end
    // line.
    const uint32_t start = std::min(session.ImageStartAddress, length);
    return SRecordText(std::span(session.UploadBuffer + start, length - start), start, length);
}

}  // namespace qel::commands
