// The hexadecimal decoder of image texts against a plain reference, for every length the records
// use and a non-digit at every place.
#include "files/hex_digits.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace qel::files {
namespace {

// Decodes pairs of digits with HexDigitValue, high nibble first, so "1A" gives 0x1A. An odd last
// digit is never looked at, even when it is not a digit. A bad digit in any pair gives nullopt.
std::optional<std::vector<uint8_t>> Reference(const std::vector<uint8_t>& digits) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        const int high = HexDigitValue(digits[i]);
        const int low = HexDigitValue(digits[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(uint8_t(high << 4 | low));
    }
    return bytes;
}

std::vector<uint8_t> Digits(size_t count, unsigned seed) {
    static const char kDigits[] = "0123456789ABCDEFabcdef";
    std::vector<uint8_t> digits(count);
    // Takes character (7·i + seed) mod 22 from the 22 upper- and lower-case digits; 7 and 22 share
    // no factor, so any 22 consecutive positions use every character once.
    for (size_t i = 0; i < count; ++i) digits[i] = uint8_t(kDigits[(i * 7 + seed) % 22]);
    return digits;
}

void ExpectLikeReference(const std::vector<uint8_t>& digits) {
    const auto expected = Reference(digits);
    // The output has one spare byte filled with 0xEE, and the sum starts at 5. This catches both a
    // write past the decoded bytes and a decoder that resets the sum instead of adding to it.
    std::vector<uint8_t> out(digits.size() / 2 + 1, 0xEE);
    uint32_t sum = 5;
    const bool ok = DecodeHexBytes(digits, out, sum);
    ASSERT_EQ(ok, expected.has_value());
    if (!ok) return;
    uint32_t expectedSum = 5;
    for (size_t i = 0; i < expected->size(); ++i) {
        ASSERT_EQ(out[i], (*expected)[i]) << i;
        expectedSum += (*expected)[i];
    }
    EXPECT_EQ(out[expected->size()], 0xEE);  // nothing written past the bytes
    EXPECT_EQ(sum, expectedSum);
}

TEST(HexDigits, DecodeLikeTheReferenceAtEveryLength) {
    // Lengths 0 to 70 include empty and odd-length input.
    for (size_t length = 0; length <= 70; ++length) {
        SCOPED_TRACE(length);
        ExpectLikeReference(Digits(length, unsigned(length)));
    }
    std::vector<uint8_t> allFF(2 * 255, 'F');  // the largest sum a record can have
    ExpectLikeReference(allFF);
}

TEST(HexDigits, EveryCharacterThatIsNoDigitIsFoundAnywhere) {
    for (size_t length : {2u, 16u, 32u, 42u, 64u, 66u}) {
        for (size_t at = 0; at < length; ++at) {
            // Every byte value, digits included, at every position; the first failure ends the
            // test, so one fault is not reported for every later case.
            for (unsigned c = 0; c < 256; ++c) {
                std::vector<uint8_t> digits = Digits(length, 3);
                digits[at] = uint8_t(c);
                SCOPED_TRACE(testing::Message() << length << " " << at << " " << c);
                ExpectLikeReference(digits);
                if (HasFailure()) return;
            }
        }
    }
}

}  // namespace
}  // namespace qel::files
