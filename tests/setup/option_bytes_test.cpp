/*
 * Tests the packing of the four command-option boxes into one byte and of the five security boxes
 * into a security byte whose layout depends on family, sub-kind and writer, together with the
 * reverse reads. Boxes are driven from bit masks so that every combination is covered. The round
 * trips show that reading back a built byte returns exactly the boxes that family and sub-kind can
 * carry.
 */
#include "setup/option_bytes.h"

#include <gtest/gtest.h>

namespace {

using qel::setup::CommandOptions;
using qel::setup::CommandOptionsByte;
using qel::setup::CommandOptionsFromByte;
using qel::setup::SecurityByte;
using qel::setup::SecurityChecks;
using qel::setup::SecurityChecksFromByte;
using qel::setup::WriterVariant;

// Bit i of mask sets box i in the field order of CommandOptions, so mask 5 checks boxes 0 and 2.
CommandOptions OptionsFromMask(unsigned mask) {
    return {(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0};
}

// Same mapping for the five security boxes; masks 0 to 31 cover every combination.
SecurityChecks ChecksFromMask(unsigned mask) {
    return {(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0, (mask & 16) != 0};
}

constexpr SecurityChecks kAllChecked{true, true, true, true, true};
constexpr SecurityChecks kNoneChecked{};

TEST(CommandOptionsByte, EachBoxIsOneBitAndTheByteRestoresTheBoxes) {
    EXPECT_EQ(CommandOptionsByte({true, false, false, false}), 0x01);
    EXPECT_EQ(CommandOptionsByte({false, true, false, false}), 0x02);
    EXPECT_EQ(CommandOptionsByte({false, false, true, false}), 0x04);
    EXPECT_EQ(CommandOptionsByte({false, false, false, true}), 0x08);
    // Each of the 16 masks must come out as the same byte value and read back as the same boxes.
    for (unsigned mask = 0; mask < 16; ++mask) {
        const CommandOptions options = OptionsFromMask(mask);
        EXPECT_EQ(CommandOptionsByte(options), mask);
        EXPECT_EQ(CommandOptionsFromByte(CommandOptionsByte(options)), options) << mask;
    }
    // Bits 4..7 are not boxes.
    EXPECT_EQ(CommandOptionsFromByte(0xF0), CommandOptions{});
}

// With no box checked the byte is 0xFF, and checked boxes clear bits. In family 1 box i clears bit
// i when offered: all five give 0xE0 on sub-kind 2, 0xF0 on sub-kind 3 without boot, and 0xF8 on
// sub-kind 1. Family 2 clears a bit pair per box, so all three give 0xC0. Family 3 clears bits 0,
// 1, 2 and 4, giving 0xE8.
TEST(SecurityByte, FollowsEachFamilysRules) {
    struct Case {
        const char* what;
        uint8_t family;
        uint8_t subKind;
        WriterVariant variant;
        SecurityChecks checks;
        uint8_t expected;
    };
    // Among these cases the variant changes the result only for sub-kind 20, which the gang writer
    // treats as offering neither read nor boot.
    constexpr auto G = WriterVariant::kGang;
    constexpr auto S = WriterVariant::kSingle;
    const Case cases[] = {
        {"family 1, nothing requested", 1, 4, G, kNoneChecked, 0xFF},
        {"family 1, chip erase only", 1, 1, G, {true, false, false, false, false}, 0xFE},
        {"family 1 sub-kind 1 offers neither read nor boot", 1, 1, G, kAllChecked, 0xF8},
        {"family 1 sub-kind 2 offers both", 1, 2, G, kAllChecked, 0xE0},
        {"family 1 sub-kind 3 offers read only", 1, 3, G, kAllChecked, 0xF0},
        {"family 1 sub-kind 4 offers both", 1, 4, G, kAllChecked, 0xE0},
        {"family 1 sub-kind 18 offers read only", 1, 18, G, kAllChecked, 0xF0},
        {"sub-kind 20 is unknown to the gang writer", 1, 20, G, kAllChecked, 0xF8},
        {"sub-kind 20 offers both on the single writer", 1, 20, S, kAllChecked, 0xE0},
        {"family 2, nothing requested sets every pair", 2, 2, G, kNoneChecked, 0xFF},
        {"family 2, everything requested", 2, 2, G, kAllChecked, 0xC0},
        {"family 2, block erase clears bits 0-1",
         2,
         1,
         G,
         {false, true, false, false, false},
         0xFC},
        {"family 2, chip erase clears bits 2-3", 2, 1, G, {true, false, false, false, false}, 0xF3},
        {"family 2, program clears bits 4-5", 2, 1, G, {false, false, true, false, false}, 0xCF},
        {"family 3, everything requested keeps bit 3", 3, 1, G, kAllChecked, 0xE8},
        {"family 3 has no read flag", 3, 1, G, {false, false, false, true, false}, 0xFF},
        {"family 3 boot block clears bit 4", 3, 1, G, {false, false, false, false, true}, 0xEF},
        {"unknown family requests nothing", 4, 1, G, kAllChecked, 0xFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SecurityByte(c.family, c.subKind, c.variant, c.checks), c.expected) << c.what;
    }
}

// Restoring the boxes from a built byte gives back every box the family offers.
TEST(SecurityByte, RestoresTheOfferedBoxes) {
    struct Case {
        uint8_t family;
        uint8_t subKind;
        // 0x1F is all five boxes, 0x0F drops boot, 0x07 keeps the first three, and 0x17 leaves out
        // box 3, for which family 3 has no bit.
        unsigned offered;  // mask of the boxes the byte can carry
    };
    const Case cases[] = {{1, 2, 0x1F}, {1, 3, 0x0F}, {1, 1, 0x07}, {2, 1, 0x07}, {3, 1, 0x17}};
    for (const auto& c : cases) {
        // Boxes the family cannot carry leave no trace in the byte, so the read-back equals the
        // mask with those boxes cleared.
        for (unsigned mask = 0; mask < 32; ++mask) {
            const uint8_t byte =
                SecurityByte(c.family, c.subKind, WriterVariant::kGang, ChecksFromMask(mask));
            EXPECT_EQ(SecurityChecksFromByte(c.family, byte), ChecksFromMask(mask & c.offered))
                << "family " << int(c.family) << " sub-kind " << int(c.subKind) << " boxes "
                << mask;
        }
    }
}

// In family 2 each box owns two bits. 0xFE clears only bit 0 of pair 0-1 and restores nothing,
// while 0xFC clears both and restores block erase.
TEST(SecurityChecksFromByte, FamilyTwoChecksABoxOnlyWhenItsWholePairIsClear) {
    EXPECT_EQ(SecurityChecksFromByte(2, 0xFE), kNoneChecked);  // pair 0-1 half set
    EXPECT_EQ(SecurityChecksFromByte(2, 0xFC), (SecurityChecks{false, true, false, false, false}));
}

}  // namespace
