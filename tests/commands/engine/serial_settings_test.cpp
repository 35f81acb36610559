// The serial-number settings both writers' dialogs check: what the gang dialog shows when it
// opens, which address and data texts pass OK (and what they become), and the warnings.
#include "serial_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace qelshell {
namespace {

// The data parts are set directly as high and low 32-bit words, bypassing the form's text check.
SerialSettings Confirmed(uint32_t address, uint8_t size, uint32_t high, uint32_t low, bool down) {
    SerialSettings settings;
    settings.set = true;
    settings.address = address;
    settings.size = size;
    settings.dataHigh = high;
    settings.dataLow = low;
    settings.down = down;
    return settings;
}

// FormOf writes the address and data in lower-case hex without leading zeros. The size index is
// log2 of the byte size, so 1 gives 0, 4 gives 2 and 8 gives 3. Default settings open as address
// "0", index 0, data "0", counting up.
TEST(SerialSettingsForm, OpensWithTheConfirmedSettingsOrTheDefaults) {
    struct Case {
        const char* name;
        SerialSettings settings;
        SerialForm expected;
    };
    const Case cases[] = {
        {"never confirmed", SerialSettings{}, {"0", 0, "0", false}},
        {"size 1 counting down", Confirmed(0x3FF0, 1, 0, 0xAB, true), {"3ff0", 0, "ab", true}},
        {"size 4", Confirmed(0x100, 4, 0, 0x12345678, false), {"100", 2, "12345678", false}},
        {"size 8, both parts",
         Confirmed(0x10, 8, 0x12345678, 0x9ABCDEF0, false),
         {"10", 3, "123456789abcdef0", false}},
        // The low part keeps its leading zeros behind a high part, and only there.
        {"size 8, high part 1", Confirmed(0, 8, 1, 0, false), {"0", 3, "100000000", false}},
        {"size 8, no high part", Confirmed(0, 8, 0, 5, true), {"0", 3, "5", true}},
    };
    // Each field is compared on its own, so a failure names the field that differs.
    for (const Case& c : cases) {
        const SerialForm form = FormOf(c.settings);
        EXPECT_EQ(form.address, c.expected.address) << c.name;
        EXPECT_EQ(form.sizeIndex, c.expected.sizeIndex) << c.name;
        EXPECT_EQ(form.data, c.expected.data) << c.name;
        EXPECT_EQ(form.down, c.expected.down) << c.name;
    }
}

// `highest` is the largest address the number's last byte may reach.
TEST(SerialSettingsForm, OkChecksTheAddressAgainstTheHighestAddressAndTheDataAgainstTheSize) {
    struct Case {
        SerialForm form;
        uint32_t highest;
        std::optional<SerialFault> fault;
        uint32_t high = 0, low = 0;  // when accepted
    };
    // The address must be 1 to 8 hex digits, with no 0x prefix and nothing after it; spaces around
    // it are trimmed. The limit check must not overflow: FFFFFFFF + 3 would give 2 in 32 bits, yet
    // it is rejected. The data length is checked by digit count, so "000000001" fails even though
    // its value is 1. Its value must then fit the size: FF passes at size 1, and 100 fails.
    const Case cases[] = {
        // The last byte of the number decides: 10 + 4 - 1 = 13.
        {{"10", 2, "1", false}, 0x12, SerialFault::kAddress},
        {{"10", 2, "1", false}, 0x13, std::nullopt, 0, 1},
        {{"FFFE", 2, "1", false}, 0xFFFF, SerialFault::kAddress},
        {{"FFFC", 2, "1", false}, 0xFFFF, std::nullopt, 0, 1},
        // The sum does not wrap below the limit.
        {{"FFFFFFFF", 2, "1", false}, 0xFFFFFFFF, SerialFault::kAddress},
        {{"", 0, "1", false}, 0xFFFF, SerialFault::kAddress},
        {{"1G", 0, "1", false}, 0xFFFF, SerialFault::kAddress},
        {{"10 zz", 0, "1", false}, 0xFFFF, SerialFault::kAddress},
        {{"0x10", 0, "1", false}, 0xFFFF, SerialFault::kAddress},
        {{"123456789", 0, "1", false}, 0xFFFFFFFF, SerialFault::kAddress},
        {{" 3ff0 ", 0, "1", false}, 0xFFFF, std::nullopt, 0, 1},
        // Size 8: up to 16 digits, the leading ones above the last 8 are the high part.
        {{"0", 3, "123456789ABCDEF0", false}, 0xFFFF, std::nullopt, 0x12345678, 0x9ABCDEF0},
        {{"0", 3, "1FFFFFFFF", false}, 0xFFFF, std::nullopt, 1, 0xFFFFFFFF},
        {{"0", 3, "12345678", false}, 0xFFFF, std::nullopt, 0, 0x12345678},
        {{"0", 3, "123456789ABCDEF01", false}, 0xFFFF, SerialFault::kData},
        // Sizes 1, 2 and 4: up to 8 digits and a value that fits.
        {{"0", 2, "12345678", false}, 0xFFFF, std::nullopt, 0, 0x12345678},
        {{"0", 2, "123456789", false}, 0xFFFF, SerialFault::kData},
        {{"0", 2, "000000001", false}, 0xFFFF, SerialFault::kData},
        {{"0", 0, "FF", false}, 0xFFFF, std::nullopt, 0, 0xFF},
        {{"0", 0, "100", false}, 0xFFFF, SerialFault::kData},
        {{"0", 1, "ffff", false}, 0xFFFF, std::nullopt, 0, 0xFFFF},
        {{"0", 1, "10000", false}, 0xFFFF, SerialFault::kData},
        {{"0", 2, "-1", false}, 0xFFFF, SerialFault::kData},
        {{"0", 2, "", false}, 0xFFFF, SerialFault::kData},
        {{"0", 2, "1 2", false}, 0xFFFF, SerialFault::kData},
    };
    for (const Case& c : cases) {
        const std::string name = c.form.address + " / " + c.form.data + " / size index " +
                                 std::to_string(c.form.sizeIndex);
        // The result is a variant that holds either the SerialFault to warn about or the accepted
        // settings.
        const auto result = AcceptSerialForm(c.form, c.highest);
        if (c.fault) {
            ASSERT_TRUE(std::holds_alternative<SerialFault>(result)) << name;
            EXPECT_EQ(std::get<SerialFault>(result), *c.fault) << name;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<SerialSettings>(result)) << name;
        const SerialSettings& settings = std::get<SerialSettings>(result);
        EXPECT_TRUE(settings.set) << name;
        // The size index becomes the byte size 1 << index, so index 3 gives 8 bytes.
        EXPECT_EQ(settings.size, 1u << c.form.sizeIndex) << name;
        EXPECT_EQ(settings.dataHigh, c.high) << name;
        EXPECT_EQ(settings.dataLow, c.low) << name;
    }
}

// The form round-trips because the text entered is already lower-case with no leading zeros, which
// is exactly what FormOf writes back.
TEST(SerialSettingsForm, ConfirmedSettingsOpenAsTheyWereEntered) {
    const SerialForm entered{"3ff0", 3, "123456789abcdef0", true};
    const auto accepted = AcceptSerialForm(entered, 0xFFFF);
    ASSERT_TRUE(std::holds_alternative<SerialSettings>(accepted));
    const SerialForm reopened = FormOf(std::get<SerialSettings>(accepted));
    EXPECT_EQ(reopened.address, entered.address);
    EXPECT_EQ(reopened.sizeIndex, entered.sizeIndex);
    EXPECT_EQ(reopened.data, entered.data);
    EXPECT_TRUE(reopened.down);
}

// Each fault has its own warning text, and every warning shares one caption, in either language.
TEST(SerialSettingsForm, WarningsInBothLanguages) {
    EXPECT_STREQ(SerialFaultText(SerialFault::kAddress, Language::English),
                 "An address is illegal");
    EXPECT_STREQ(SerialFaultText(SerialFault::kAddress, Language::Japanese), "アドレスが不正です");
    EXPECT_STREQ(SerialFaultText(SerialFault::kData, Language::English), "Data are illegal");
    EXPECT_STREQ(SerialFaultText(SerialFault::kData, Language::Japanese), "データが不正です");
    EXPECT_STREQ(SerialWarningCaption(Language::English), "Warning");
    EXPECT_STREQ(SerialWarningCaption(Language::Japanese), "警告");
}

}  // namespace
}  // namespace qelshell
