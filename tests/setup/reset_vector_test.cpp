/*
 * Checks ParseResetVector, which reads hexadecimal text with no prefix or sign. It accepts a value
 * only when it is within the device's limit and fits the three bytes the image keeps. Empty text
 * yields 0, and an empty optional means the text was rejected.
 */
#include "setup/reset_vector.h"

#include <gtest/gtest.h>

namespace {

using qel::setup::ParseResetVector;

TEST(ParseResetVector, AcceptsHexadecimalWithinTheDeviceAndTheField) {
    struct Case {
        const char* text;
        uint32_t limit;
        std::optional<uint32_t> expected;
    };
    // The limit is inclusive: FFFF passes at 0xFFFF while 10000 fails. With a limit of 0xFFFFFFFF,
    // the three-byte field still caps values at 0xFFFFFF.
    const auto rejected = std::nullopt;
    const Case cases[] = {
        {"", 0xFFFF, 0},
        {"0", 0xFFFF, 0},
        {"1f", 0xFFFF, 0x1F},
        {"ABC", 0xFFFF, 0xABC},
        {"FFFF", 0xFFFF, 0xFFFF},
        {" 1F", 0xFFFF, 0x1F},  // leading blanks are skipped
        {"1 2", 0xFFFF, 0x1},   // every position starts a number; the leading one counts
        {"10000", 0xFFFF, rejected},
        {"0x10", 0xFFFF, rejected},
        {"-1", 0xFFFF, rejected},
        {"+1", 0xFFFF, rejected},
        {"1F ", 0xFFFF, rejected},  // a trailing blank starts no number
        {" ", 0xFFFF, rejected},
        {"xyz", 0xFFFF, rejected},
        {"1g", 0xFFFF, rejected},
        {"1-2", 0xFFFF, rejected},
        {"FFFFFF", 0xFFFFFFFF, 0xFFFFFF},
        {"1000000", 0xFFFFFFFF, rejected},  // the image keeps three bytes
        {"123456789ABCDEF0123", 0xFFFFFFFF, rejected},
        {"0", 0, 0},
        {"1", 0, rejected},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseResetVector(c.text, c.limit), c.expected)
            << '"' << c.text << "\" limit " << std::hex << c.limit;
    }
}

}  // namespace
