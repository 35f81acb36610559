/*
 * Checks, table by table, how a time in microseconds becomes a WaitCode of class, prescaler and
 * 16-bit count, and how that code packs into an int32. It also checks the per-family character
 * time for each baud rate, and how ConvertParameter combines clock, mode and character time into
 * the final image value. Every test loops over cases and prints the input with any mismatch.
 */
#include "setup/wait_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "setup/convert_parameter.h"
#include "setup/setup_test_support.h"

namespace {

using qel::setup::CharacterTime;
using qel::setup::ConversionContext;
using qel::setup::ConversionMode;
using qel::setup::ConvertParameter;
using qel::setup::EncodeWaitTime;
using qel::setup::WaitCode;

struct EncodeCase {
    float microseconds;
    WaitCode expected;
};

// The expected codes show the tick each range uses: prescaler 4 counts whole microseconds, 5
// counts 2 µs (100000/50000), 6 counts 4 µs, 7 counts 8 µs, class 3 with 6 and 7 counts 16 and 32
// µs, and class 16 counts 250000 µs (3000000/12). Fractions are truncated, so 0.9 gives 0 and
// 65535.5 gives 65535.
TEST(EncodeWaitTime, PicksTheFinestTickWhoseCountFits) {
    const EncodeCase cases[] = {
        {40000.0f, {2, 4, 40000}},   {100000.0f, {2, 5, 50000}},  {3000000.0f, {16, 0, 12}},
        {0.0f, {2, 4, 0}},           {0.9f, {2, 4, 0}},           {65535.0f, {2, 4, 65535}},
        {65535.5f, {2, 4, 65535}},   {131071.0f, {2, 5, 65535}},  {200000.0f, {2, 6, 50000}},
        {500000.0f, {2, 7, 62500}},  {1000000.0f, {3, 6, 62500}}, {2000000.0f, {3, 7, 62500}},
        {2097151.0f, {3, 7, 65535}}, {2500000.0f, {16, 0, 10}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeWaitTime(c.microseconds), c.expected) << c.microseconds << " us";
    }
}

// At the top of a range the quotient is 65536, which wraps to 0 in 16 bits; the next range
// holds the time exactly.
TEST(EncodeWaitTime, ExactRangeTopsMoveToTheNextRangeInsteadOfWrapping) {
    // For example, 2097152 µs does not fit class 3 prescaler 7 (65536 ticks of 32 µs), so it moves
    // to class 16: 2097152/250000 = 8.39, truncated to 8.
    const EncodeCase cases[] = {
        {65536.0f, {2, 5, 32768}},  {131072.0f, {2, 6, 32768}},  {262144.0f, {2, 7, 32768}},
        {524288.0f, {3, 6, 32768}}, {1048576.0f, {3, 7, 32768}}, {2097152.0f, {16, 0, 8}},
    };
    for (const auto& c : cases) {
        WaitCode code = EncodeWaitTime(c.microseconds);
        EXPECT_EQ(code, c.expected) << c.microseconds << " us";
        EXPECT_NE(code.count, 0) << c.microseconds << " us";
    }
}

TEST(EncodeWaitTime, LongCountsSaturateAndUnusableTimesEncodeAsZero) {
    // Counts above 0xFFFE in the long class are clamped to 0xFFFE, infinity included; negative and
    // NaN times fall back to the finest range with count 0.
    const EncodeCase cases[] = {
        {65535.5f * 250000.0f, {16, 0, 0xFFFE}},  // 0xFFFF is not a valid long count
        {1.0e12f, {16, 0, 0xFFFE}},               // would wrap in 16 bits
        {std::numeric_limits<float>::infinity(), {16, 0, 0xFFFE}},
        {-5.0f, {2, 4, 0}},
        {std::nanf(""), {2, 4, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeWaitTime(c.microseconds), c.expected) << c.microseconds << " us";
    }
}

TEST(EncodeWaitTime, ReadsAsClassPlusPrescalerPlusCountInTheImage) {
    // Class sits in the low byte, prescaler in the next, count in the upper 16 bits: 16 +
    // 12·65536.
    EXPECT_EQ(uint32_t(WaitCode{16, 0, 12}.ToInt32()), 16u + 12u * 65536u);
    EXPECT_EQ(uint32_t(WaitCode{2, 5, 50000}.ToInt32()), setup_test::Wait(2, 5, 50000));
    // ToInt32 packs a count of 0xFFFF as given, even though the encoder never produces it.
    EXPECT_EQ(uint32_t(WaitCode{3, 7, 0xFFFF}.ToInt32()), 0xFFFF0703u);
}

TEST(CharacterTime, FollowsTheFamilyTableAndIsZeroForOtherRates) {
    struct Case {
        uint8_t family;
        int32_t baud;
        uint32_t microseconds;
    };
    // Family 2 lists only 86400 and 115200 Bd; families 1 and 3 share 9600, 19200, 115200 and
    // 153600, and family 1 also has 31250, 38400 and 76800.
    const Case cases[] = {
        {2, 86400, 139},
        {2, 115200, 104},
        {1, 9600, 1146},
        {3, 9600, 1146},
        {1, 19200, 537},
        {3, 19200, 537},
        {1, 31250, 352},
        {1, 38400, 286},
        {1, 76800, 143},
        {1, 115200, 95},
        {3, 115200, 95},
        {1, 153600, 72},
        {3, 153600, 72},
        // Not listed for the family, or not a listed rate at all.
        {2, 9600, 0},
        {2, 153600, 0},
        {1, 86400, 0},
        {3, 300000, 0},
        {1, 300000, 0},
        {1, 0, 0},
        {4, 115200, 0},
        {0, 9600, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CharacterTime(c.family, c.baud), c.microseconds)
            << "family " << int(c.family) << " at " << c.baud << " Bd";
    }
}

TEST(ConvertParameter, ConvertsByModeClockFamilyAndCharacterTime) {
    using M = ConversionMode;
    struct Case {
        const char* what;
        ConversionContext context;
        uint32_t clockHz;
        M mode;
        bool addCharacterTime;
        uint32_t value;
        uint32_t expected;
    };
    // Worked values: 2000 cycles at 10 MHz are 200 µs. Adding family 1's 95 µs at 115200 Bd gives
    // 195. 7373 cycles at 7.3728 MHz are 1000.04, truncated to 1000. Family 2 adds 139 µs to 1000
    // µs, giving 1139. Absolute values skip both the clock and the requested character time. A
    // zero clock saturates any non-zero value.
    const Case cases[] = {
        {"raw keeps the value", {1, 115200}, 10000000, M::kRaw, true, 0x12345678, 0x12345678},
        {"raw keeps all bits", {1, 0}, 10000000, M::kRaw, false, 0xFFFFFFFF, 0xFFFFFFFF},
        {"cycles become microseconds",
         {1, 0},
         10000000,
         M::kTime,
         false,
         2000,
         setup_test::Wait(2, 4, 200)},
        {"character time added",
         {1, 115200},
         10000000,
         M::kTime,
         true,
         1000,
         setup_test::Wait(2, 4, 195)},
        {"no character time at an unlisted rate",
         {3, 300000},
         10000000,
         M::kTime,
         true,
         1000,
         setup_test::Wait(2, 4, 100)},
        {"fractional MHz", {1, 0}, 7372800, M::kTime, false, 7373, setup_test::Wait(2, 4, 1000)},
        {"family 2 values are microseconds",
         {2, 0},
         6000000,
         M::kTime,
         false,
         40000,
         setup_test::Wait(2, 4, 40000)},
        {"family 2 character time",
         {2, 86400},
         6000000,
         M::kTime,
         true,
         1000,
         setup_test::Wait(2, 4, 1139)},
        {"absolute ignores the clock",
         {1, 115200},
         10000000,
         M::kAbsolute,
         true,
         100000,
         setup_test::Wait(2, 5, 50000)},
        {"absolute long time",
         {3, 0},
         20000000,
         M::kAbsolute,
         false,
         3000000,
         setup_test::Wait(16, 0, 12)},
        {"zero clock saturates", {1, 0}, 0, M::kTime, false, 1000, setup_test::Wait(16, 0, 0xFFFE)},
        {"zero clock, zero value", {1, 0}, 0, M::kTime, false, 0, setup_test::Wait(2, 4, 0)},
    };
    for (const auto& c : cases) {
        // The int32 is compared as uint32 so that packed codes with the top bit set match the
        // unsigned expectations.
        int32_t got = ConvertParameter(c.context, c.clockHz, c.mode, c.addCharacterTime, c.value);
        EXPECT_EQ(uint32_t(got), c.expected) << c.what;
    }
}

}  // namespace
