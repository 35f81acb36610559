/*
 * Measures how many terminal columns a UTF-8 text takes and pads texts to a column with that
 * measure. Each character is decoded from its lead byte; a code point in the kWide ranges counts
 * two columns and any other counts one.
 */
#include "text_width.h"

#include <cstdint>

namespace qelcli {
namespace {

struct WideRange {
    uint32_t first;
    uint32_t last;
};

// The wide blocks the writer's texts use: Hangul Jamo, CJK symbols, kana, ideographs, Hangul
// syllables, compatibility ideographs, vertical and small forms, full-width forms.
constexpr WideRange kWide[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6},
};

bool IsWide(uint32_t point) {
    for (const WideRange& range : kWide)
        if (point >= range.first && point <= range.last) return true;
    return false;
}

}  // namespace

size_t DisplayWidth(std::string_view text) {
    size_t width = 0;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // A sequence cut short by the end of the text is decoded from the bytes that are left.
        if (i + length > text.size()) length = text.size() - i;
        // Keeps the lead byte's value bits: lead 0xE3 has length 3, so the mask is 0xFF >> 4 =
        // 0x0F, giving 3.
        uint32_t point = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (size_t k = 1; k < length; ++k)
            point = point << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        width += IsWide(point) ? 2 : 1;
        i += length;
    }
    return width;
}

std::string PadRight(std::string_view text, size_t width) {
    const size_t used = DisplayWidth(text);
    // For example, "ab" padded to 5 gets three blanks.
    return std::string(text) + std::string(used < width ? width - used : 1, ' ');
}

}  // namespace qelcli
