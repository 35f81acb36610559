/*
 * Parses the operator's reset vector as bare hexadecimal: every suffix of the text must begin,
 * after blanks, with a hex digit, then the leading number is read and bounded.
 */
#include "setup/reset_vector.h"

#include <algorithm>

namespace qel::setup {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool NumberStartsAt(std::string_view text, size_t position) {
    while (position < text.size() && IsBlank(text[position])) ++position;
    // Trailing blanks fail at the first of them, and a character that is neither blank nor hex
    // digit fails where it stands.
    return position < text.size() && HexDigit(text[position]) >= 0;
}

// The leading hexadecimal number; values beyond 32 bits saturate so that they stay rejected.
uint64_t LeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    uint64_t value = 0;
    for (; i < text.size() && HexDigit(text[i]) >= 0; ++i) {
        // Capping at 2^33 keeps value * 16 from overflowing: twenty F digits still end at 2^33,
        // above any limit.
        value = std::min<uint64_t>(value * 16 + uint64_t(HexDigit(text[i])), UINT64_C(1) << 33);
    }
    return value;
}

}  // namespace

std::optional<uint32_t> ParseResetVector(std::string_view text, uint32_t addressLimit) {
    // Empty text is vector 0, without consulting the limit.
    if (text.empty()) return 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '-' || !NumberStartsAt(text, i)) return std::nullopt;
    }
    uint64_t value = LeadingNumber(text);
    if (value > addressLimit || value > kHighestResetVector) return std::nullopt;
    return static_cast<uint32_t>(value);
}

}  // namespace qel::setup
