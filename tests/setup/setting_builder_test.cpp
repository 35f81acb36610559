// The setting image built from the committed sample parameter files, field by field.
#include "setup/setting_builder.h"

#include <devctl/qel.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "setup/setup_test_support.h"

namespace {

using namespace setup_test;
using qel::setup::BuildOutcome;
using qel::setup::Language;
using qel::setup::MessageIcon;
using qel::setup::SetupRecord;
using qel::setup::SetupText;
using qel::setup::WriterVariant;

// Slot n of the 32-bit table is the word at 4336 + 4 n. The 1024-entry block area starting at 240
// ends exactly at 4336, and slot 99 (4732 to 4735) is left at fill.
constexpr size_t kPmt = 4336;

// Reads a slot through Le32; slot 50, for example, sits at 4536.
uint32_t Slot(const BuildRun& run, size_t slot) {
    return Le32(run.setting, kPmt + 4 * slot);
}

// Compares n bytes of a starting at aAt with b starting at bAt; both ranges must lie inside their
// vectors.
bool SameBytes(const std::vector<uint8_t>& a, size_t aAt, const std::vector<uint8_t>& b, size_t bAt,
               size_t n) {
    return std::equal(a.begin() + long(aAt), a.begin() + long(aAt + n), b.begin() + long(bAt));
}

// True when every byte in [from, to) is still kFill, the value of bytes the builder did not write.
bool AllFill(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
    return std::all_of(bytes.begin() + long(from), bytes.begin() + long(to),
                       [](uint8_t b) { return b == kFill; });
}

// Pairs a sample file with its setup. kSamples keeps families 1 to 3 in order, so entry i is
// family i + 1.
struct Sample {
    const char* file;
    SetupRecord (*setup)();
};

const Sample kSamples[] = {
    {"family1.prs", Family1Setup}, {"family2.prs", Family2Setup}, {"family3.prs", Family3Setup}};

// Bytes 2 to 47 of the parameter file (CRC, number, name) are copied unchanged. Bytes 48 to 63
// land at 80 to 95, putting the family at 80 and the sub-kind at 85, and byte 95 goes to 108.
// Setting byte 0 is 2 and byte 1 stays fill.
TEST(BuildSettingImage, CopiesTheParameterFilesIdentityAndFamilyBlock) {
    const uint32_t fileNumbers[] = {1001, 2001, 3001};
    const uint8_t subKinds[] = {4, 2, 1};
    for (size_t i = 0; i < std::size(kSamples); ++i) {
        SCOPED_TRACE(kSamples[i].file);
        BuildRun run = RunBuild(LoadSample(kSamples[i].file), kSamples[i].setup());
        ASSERT_TRUE(run.result.built()) << run.result.message;
        EXPECT_EQ(run.setting[0], 2);
        EXPECT_EQ(run.setting[1], kFill);
        EXPECT_TRUE(SameBytes(run.setting, 2, run.parameters, 2, 46));  // CRC, number, name
        EXPECT_EQ(Le32(run.setting, 6), fileNumbers[i]);
        EXPECT_TRUE(SameBytes(run.setting, 80, run.parameters, 48, 16));
        EXPECT_EQ(run.setting[80], i + 1);
        EXPECT_EQ(run.setting[85], subKinds[i]);
        EXPECT_EQ(run.setting[108], run.parameters[95]);
        // A successful build shows no message.
        EXPECT_TRUE(run.shown.empty());
    }
}

// Each family is built once with its sample setup and once with security boxes and display flags
// changed, so the fields that depend on them can be seen to move.
TEST(BuildSettingImage, StoresTheOperatorsChoices) {
    struct Expected {
        uint8_t multiplierCode, clockSource, options, security;
        uint32_t resetVector;
        uint8_t bootBlockEnd, protectionDisplay;
        uint32_t oscillator, serialClock, baud;
        uint16_t fsStart, fsEnd, startBlock, endBlock;
        uint8_t mode, blockDisplay;
    };
    struct Case {
        const char* what;
        const char* file;
        SetupRecord setup;
        Expected expected;
    };
    SetupRecord family1Protected = Family1Setup();
    // Chip erase and read on family 1 clear bits 0 and 3, turning 0xFF into 0xF6.
    family1Protected.security = {true, false, false, true, false};
    // Parsed as hex and stored as 0x1234 in bytes 101 to 103.
    family1Protected.resetVectorText = "1234";
    family1Protected.clockSource = qel::setup::ClockSource::kOnTarget;
    family1Protected.protectionAddressDisplay = true;
    SetupRecord family2Protected = Family2Setup();
    // Program on family 2 clears pair 4-5, giving 0xCF.
    family2Protected.security = {false, false, true, false, false};
    family2Protected.blockAddressDisplay = true;
    SetupRecord family3Protected = Family3Setup();
    // All five boxes on family 3 give 0xE8, since bit 3 has no box there.
    family3Protected.security = {true, true, true, true, true};

    const Case cases[] = {
        {"family 1 sample",
         "family1.prs",
         Family1Setup(),
         {0x20, 1, 0x03, 0xFF, 0, 3, 0, 5000000, 1000000, 153600, 0, 15, 0, 15, 0, 0}},
        {"family 1 protected",
         "family1.prs",
         family1Protected,
         {0x20, 0, 0x03, 0xF6, 0x1234, 3, 1, 5000000, 1000000, 153600, 0, 15, 0, 15, 0, 0}},
        {"family 2 sample",
         "family2.prs",
         Family2Setup(),
         {0x10, 1, 0x01, 0xFF, 0, 0, 0, 6000000, 6000000, 86400, 0, 15, 0, 7, 1, 0}},
        {"family 2 protected",
         "family2.prs",
         family2Protected,
         {0x10, 1, 0x01, 0xCF, 0, 0, 0, 6000000, 6000000, 86400, 0, 15, 0, 7, 1, 1}},
        {"family 3 sample",
         "family3.prs",
         Family3Setup(),
         {0x25, 1, 0x0B, 0xFF, 0, 1, 0, 8000000, 0, 300000, 0, 63, 0, 63, 0, 0}},
        {"family 3 protected",
         "family3.prs",
         family3Protected,
         {0x25, 1, 0x0B, 0xE8, 0, 1, 0, 8000000, 0, 300000, 0, 63, 0, 63, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BuildRun run = RunBuild(LoadSample(c.file), c.setup);
        ASSERT_TRUE(run.result.built()) << run.result.message;
        const auto& s = run.setting;
        const Expected& e = c.expected;
        // Layout: multiplier code at 96, clock source at 98 (0 when on target, else 1), command
        // options at 99, security byte at 100.
        EXPECT_EQ(s[96], e.multiplierCode);
        EXPECT_EQ(s[98], e.clockSource);
        EXPECT_EQ(s[99], e.options);
        EXPECT_EQ(s[100], e.security);
        // The reset vector is three bytes with the low byte first; byte 104 is not part of it.
        EXPECT_EQ(s[101] | s[102] << 8 | s[103] << 16, int(e.resetVector));
        EXPECT_EQ(s[106], e.bootBlockEnd);
        EXPECT_EQ(s[107], e.protectionDisplay);
        EXPECT_EQ(Le32(s, 112), e.oscillator);
        EXPECT_EQ(Le32(s, 116), e.serialClock);
        EXPECT_EQ(Le32(s, 120), e.baud);
        EXPECT_EQ(Le16(s, 140), e.fsStart);
        EXPECT_EQ(Le16(s, 142), e.fsEnd);
        EXPECT_EQ(Le16(s, 196), e.startBlock);
        EXPECT_EQ(Le16(s, 198), e.endBlock);
        EXPECT_EQ(s[200], e.mode);
        // The device index is stored twice, at 201 and at 203.
        EXPECT_EQ(s[201], c.setup.deviceIndex);
        EXPECT_EQ(s[202], e.blockDisplay);
        EXPECT_EQ(s[203], c.setup.deviceIndex);
    }
}

// Interface code, kind, index and flags fill 144 to 147. Device-record bytes 0 to 31 go to 160 and
// bytes 64 to 79 go to 224. The range end at 212 is (end block + 1) times block size minus 1:
// family 1's end block 15 with 0x400-byte blocks gives 0x3FFF. Family 2's range ends at 0xFFFF
// under a 0x1FFFF limit, so the range follows the end block, not the limit.
TEST(BuildSettingImage, TakesTheInterfaceAndTheDeviceFromTheParameterFile) {
    struct Case {
        const char* file;
        SetupRecord setup;
        uint8_t interfaceCode, interfaceKind, interfaceFlags;
        uint32_t addressLimit, rangeEnd;
    };
    const Case cases[] = {
        {"family1.prs", Family1Setup(), 0x01, 3, 0x00, 0x3FFF, 0x3FFF},
        {"family2.prs", Family2Setup(), 0x11, 3, 0x00, 0x1FFFF, 0xFFFF},
        {"family3.prs", Family3Setup(), 0x21, 4, 0x07, 0xFFFF, 0xFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        BuildRun run = RunBuild(LoadSample(c.file), c.setup);
        ASSERT_TRUE(run.result.built()) << run.result.message;
        const auto& s = run.setting;
        EXPECT_EQ(s[144], c.interfaceCode);
        EXPECT_EQ(s[145], c.interfaceKind);
        EXPECT_EQ(s[146], 0);  // the interface index of every sample
        EXPECT_EQ(s[147], c.interfaceFlags);
        const size_t record = 384 + 80 * size_t(c.setup.deviceIndex);
        EXPECT_TRUE(SameBytes(s, 160, run.parameters, record, 32));
        EXPECT_EQ(Le32(s, 192), c.addressLimit);
        EXPECT_EQ(Le32(s, 208), 0u);
        EXPECT_EQ(Le32(s, 212), c.rangeEnd);
        EXPECT_TRUE(SameBytes(s, 224, run.parameters, record + 64, 16));
        EXPECT_EQ(Le32(s, 228), c.addressLimit);  // the samples carry the limit second
    }
}

// Area entry i at 240 + 4 i holds (i + 1) times block size minus 1, counted from the device's own
// first block wherever it starts in the table. Entries past the device's block count stay 0.
// Device 3 of family 1 with end block 10 gives 11 times 0x400 minus 1, which is 0x2BFF.
TEST(BuildSettingImage, BlockAreaHoldsOnlyTheChosenDevicesBlocks) {
    struct Case {
        const char* what;
        const char* file;
        uint8_t device;
        int16_t endBlock;
        size_t blockCount;
        uint32_t blockSize;
        uint32_t rangeEnd;
    };
    const Case cases[] = {
        {"first device of the table", "family1.prs", 0, 15, 16, 0x400, 0x3FFF},
        {"device starting at table entry 48", "family1.prs", 3, 10, 60, 0x400, 0x2BFF},
        {"device starting at table entry 16", "family2.prs", 1, 31, 32, 0x2000, 0x3FFFF},
        {"device starting at table entry 64", "family3.prs", 1, 127, 128, 0x400, 0x1FFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Family1Setup is reused for all three files; only the device and the end block change.
        SetupRecord setup = Family1Setup();
        setup.deviceIndex = c.device;
        setup.endBlock = c.endBlock;
        BuildRun run = RunBuild(LoadSample(c.file), setup);
        ASSERT_TRUE(run.result.built()) << run.result.message;
        // ASSERT stops at the first wrong entry rather than reporting up to 1024 failures.
        for (size_t i = 0; i < 1024; ++i) {
            const uint32_t expected = i < c.blockCount ? uint32_t((i + 1) * c.blockSize - 1) : 0;
            ASSERT_EQ(Le32(run.setting, 240 + 4 * i), expected) << "block entry " << i;
        }
        EXPECT_EQ(Le32(run.setting, 212), c.rangeEnd);
    }
}

// Each slot is compared with a Wait value computed for that sample's clock. Slot 9 holds a raw
// word copied without conversion, slots 50 to 52 hold data block offsets, and 0x0000FFFF marks a
// missing block.
TEST(BuildSettingImage, ConvertsTheTimingTableForTheChosenClock) {
    struct Case {
        const char* what;
        size_t slot;
        uint32_t expected;
    };
    // Family 1: 5 MHz x 2.0, 153600 Bd (72 us a character), base-clock twins off.
    const Case family1[] = {
        {"O time", 0, Wait(2, 4, 200)},
        {"O time, truncated", 1, Wait(2, 4, 12)},
        {"O time + character", 2, Wait(2, 4, 172)},
        {"O time", 5, Wait(2, 4, 5000)},
        {"O time + character", 8, Wait(2, 4, 102)},
        {"raw", 9, 0x12345678},
        {"data block A offset", 50, 0x3000},
        {"data block C offset", 52, 0x3200},
        {"F time without twins", 62, Wait(2, 4, 2000)},
        {"F time + character without twins", 63, Wait(2, 4, 2072)},
        {"absolute", 80, Wait(2, 5, 50000)},
        {"absolute", 81, Wait(2, 5, 50000)},
        {"F time, no extension wait", 82, Wait(2, 4, 200)},
        {"absolute, long", 83, Wait(16, 0, 12)},
        {"F time without twins", 86, Wait(2, 4, 450)},
        {"base-clock twin of slot 5", 91, Wait(2, 4, 10000)},
        {"base-clock twin of slot 8 has no character time", 94, Wait(2, 4, 60)},
        {"O time of entry 91", 97, Wait(2, 4, 40000)},
        {"F time of entry 91", 98, Wait(2, 5, 40000)},
    };
    // Family 2: microseconds, 86400 Bd (139 us a character).
    const Case family2[] = {
        {"no clock division", 0, Wait(2, 4, 40000)},
        {"plus character", 2, Wait(2, 4, 1139)},
        {"no clock division", 5, Wait(2, 4, 500)},
        {"plus character", 8, Wait(2, 4, 439)},
        {"no data block B", 51, 0x0000FFFF},
        {"absolute", 80, Wait(2, 5, 50000)},
        {"absolute, long", 81, Wait(16, 0, 12)},
        {"twin", 91, Wait(2, 4, 500)},
        {"twin", 94, Wait(2, 4, 300)},
        {"entry 91", 97, Wait(2, 4, 20000)},
        {"entry 91", 98, Wait(2, 4, 20000)},
    };
    // Family 3: 8 MHz x 2.5, 300000 Bd (no character time), base-clock twins on.
    const Case family3[] = {
        {"O time", 0, Wait(2, 4, 100)},
        {"no character time at 300000 Bd", 2, Wait(2, 4, 100)},
        {"O time", 5, Wait(2, 4, 2000)},
        {"O time with twins", 62, Wait(2, 4, 1000)},
        {"O time + character with twins", 63, Wait(2, 4, 83)},
        {"absolute", 80, Wait(2, 5, 50000)},
        {"absolute", 81, Wait(2, 4, 50000)},
        {"O time with twins", 82, Wait(2, 4, 107)},
        {"twin copies slot 5", 91, Wait(2, 4, 2000)},
        {"entry 91", 97, Wait(2, 4, 20000)},
        {"twin copies slot 97", 98, Wait(2, 4, 20000)},
    };
    // The span views each family's own case array, so all three run through one loop with one
    // build per file.
    const struct {
        const char* file;
        SetupRecord setup;
        std::span<const Case> cases;
    } samples[] = {{"family1.prs", Family1Setup(), family1},
                   {"family2.prs", Family2Setup(), family2},
                   {"family3.prs", Family3Setup(), family3}};
    for (const auto& sample : samples) {
        BuildRun run = RunBuild(LoadSample(sample.file), sample.setup);
        ASSERT_TRUE(run.result.built()) << run.result.message;
        for (const Case& c : sample.cases) {
            EXPECT_EQ(Slot(run, c.slot), c.expected)
                << sample.file << " slot " << c.slot << ": " << c.what;
        }
    }
}

// Slots 91 to 96 and 98 are twins of 5 to 8, 77, 78 and 97. Bit 0x04 of parameter byte 130 decides
// how they are filled: with it, each twin copies its counterpart; without it, each twin is
// converted with the oscillator alone.
TEST(BuildSettingImage, BaseClockTwinFlagDecidesWhetherTwinsCopyTheirCounterparts) {
    const std::pair<size_t, size_t> twins[] = {{91, 5},  {92, 6},  {93, 7}, {94, 8},
                                               {95, 77}, {96, 78}, {98, 97}};
    // Family 3 has the flag: the twins equal their counterparts.
    BuildRun with = RunBuild(LoadSample("family3.prs"), Family3Setup());
    ASSERT_TRUE(with.result.built()) << with.result.message;
    for (auto [twin, counterpart] : twins) {
        EXPECT_EQ(Slot(with, twin), Slot(with, counterpart)) << "slot " << twin;
    }
    // The same file without the flag: converted with the oscillator alone, so they differ.
    std::vector<uint8_t> withoutFlag = LoadSample("family3.prs");
    // Clearing the bit also shows in the interface flags at setting byte 147, which drop from the
    // sample's 0x07 to 0x03.
    withoutFlag.at(128 + 2) &= uint8_t(~0x04);
    BuildRun without = RunBuild(withoutFlag, Family3Setup());
    ASSERT_TRUE(without.result.built()) << without.result.message;
    for (auto [twin, counterpart] : twins) {
        EXPECT_NE(Slot(without, twin), Slot(without, counterpart)) << "slot " << twin;
    }
    EXPECT_EQ(Slot(without, 91), Wait(2, 4, 5000));  // 40000 cycles at 8 MHz
    EXPECT_EQ(without.setting[147], 0x03);
}

// Code 0 is stored as 0 but converted as times 1, so slot 0's Wait argument doubles from the
// sample's 200 at times 2 to 400.
TEST(BuildSettingImage, MultiplierZeroConvertsAsOne) {
    SetupRecord setup = Family1Setup();
    setup.multiplierCode = 0;
    setup.multiplier = 0.0f;
    BuildRun run = RunBuild(LoadSample("family1.prs"), setup);
    ASSERT_TRUE(run.result.built()) << run.result.message;
    EXPECT_EQ(run.setting[96], 0);
    EXPECT_EQ(Slot(run, 0), Wait(2, 4, 400));  // 2000 cycles at 5 MHz
    EXPECT_EQ(Slot(run, 97), Slot(run, 98));
}

// Fill is expected in the gaps between fields: byte 1; 61 to 79 after the name; 97 and 104 to 105,
// which only the single writer sets; 109 to 111, 128 to 131, 136 to 139, 148 to 159, 204 to 207
// and 216 to 223; slot 99; and everything from 5248 on, after data block C.
TEST(BuildSettingImage, LeavesTheBytesItDoesNotOwn) {
    BuildRun run = RunBuild(LoadSample("family1.prs"), Family1Setup());
    ASSERT_TRUE(run.result.built()) << run.result.message;
    const std::pair<size_t, size_t> untouched[] = {
        {1, 2},     {61, 80},   {97, 98},   {104, 106}, {109, 112},   {128, 132},
        {136, 140}, {148, 160}, {204, 208}, {216, 224}, {4732, 4736}, {5248, 16384},
    };
    for (auto [from, to] : untouched) {
        EXPECT_TRUE(AllFill(run.setting, from, to)) << "bytes " << from << ".." << to - 1;
    }
    // The name "family1-demo" takes 12 bytes and its NUL.
    EXPECT_EQ(run.setting[48 + 12], 0);
    // The gang writer puts 0 rather than fill into the 32-bit fields at 124 and 132.
    EXPECT_EQ(Le32(run.setting, 124), 0u);
    EXPECT_EQ(Le32(run.setting, 132), 0u);
}

// Block A (120 bytes) goes to 4736, B (360) to 4856 and C (32) to 5216, back to back up to 5248.
// The source offsets are the ones the set stores, as slot 50's 0x3000 shows.
TEST(BuildSettingImage, CopiesOnlyTheDataBlocksTheParameterSetNames) {
    // Device 0 of family 1 uses set 1 with all three blocks.
    BuildRun all = RunBuild(LoadSample("family1.prs"), Family1Setup());
    ASSERT_TRUE(all.result.built()) << all.result.message;
    EXPECT_TRUE(SameBytes(all.setting, 4736, all.parameters, 0x3000, 120));
    EXPECT_TRUE(SameBytes(all.setting, 4856, all.parameters, 0x3080, 360));
    EXPECT_TRUE(SameBytes(all.setting, 5216, all.parameters, 0x3200, 32));
    EXPECT_EQ(all.setting[4736], 0xA1);
    EXPECT_EQ(all.setting[5216], 0xC1);
    // Device 3 uses set 2, which names block B only.
    BuildRun onlyB = RunBuild(LoadSample("family1.prs"), Family1SingleSetup());
    ASSERT_TRUE(onlyB.result.built()) << onlyB.result.message;
    EXPECT_TRUE(AllFill(onlyB.setting, 4736, 4856));
    EXPECT_TRUE(SameBytes(onlyB.setting, 4856, onlyB.parameters, 0x3400, 360));
    EXPECT_EQ(onlyB.setting[4856], 0xB2);
    EXPECT_TRUE(AllFill(onlyB.setting, 5216, 5248));
}

// The name field is 48 to 79. Thirty-two bytes fill it with no NUL, so byte 80 is the family that
// follows, while 31 bytes leave room for the NUL at 79.
TEST(BuildSettingImage, SettingNameOfThirtyTwoBytesHasNoTerminator) {
    SetupRecord setup = Family1Setup();
    setup.settingFileName = std::string(32, 'N');
    BuildRun full = RunBuild(LoadSample("family1.prs"), setup);
    ASSERT_TRUE(full.result.built()) << full.result.message;
    EXPECT_TRUE(std::all_of(full.setting.begin() + 48, full.setting.begin() + 80,
                            [](uint8_t b) { return b == 'N'; }));
    EXPECT_EQ(full.setting[80], 1);  // the family, not a terminator

    setup.settingFileName = std::string(31, 'N');
    BuildRun shorter = RunBuild(LoadSample("family1.prs"), setup);
    ASSERT_TRUE(shorter.result.built()) << shorter.result.message;
    EXPECT_EQ(shorter.setting[78], 'N');
    EXPECT_EQ(shorter.setting[79], 0);
}

// The single writer sets 97, 104, 105 and the words at 124 and 132, and adds the extension times.
// Compared with the gang build, slot 81 rises by 1000 (2125 to 3125) and slot 82 by 10 (430 to
// 440).
TEST(BuildSettingImage, SingleWriterAddsItsOwnFieldsAndExtensionTimes) {
    BuildRun single =
        RunBuild(LoadSample("family1.prs"), Family1SingleSetup(), WriterVariant::kSingle);
    ASSERT_TRUE(single.result.built()) << single.result.message;
    EXPECT_EQ(single.setting[97], 0x50);
    EXPECT_EQ(single.setting[104], 1);
    EXPECT_EQ(single.setting[105], 1);
    // 124 holds the extension time times 1000; the four-second test shows 4000000 becoming
    // 4000000000.
    EXPECT_EQ(Le32(single.setting, 124), 1000000u);
    EXPECT_EQ(Le32(single.setting, 132), 10000u);
    // Set 2 at 5 MHz x 2.0, 115200 Bd: family 1 adds the extension time to slot 81 only, and
    // 5 cycles per microsecond of extension wait to slot 82.
    EXPECT_EQ(Slot(single, 80), Wait(2, 4, 2100));
    EXPECT_EQ(Slot(single, 81), Wait(2, 4, 3125));
    EXPECT_EQ(Slot(single, 82), Wait(2, 4, 440));
    EXPECT_EQ(Slot(single, 2), Wait(2, 4, 110));
    EXPECT_EQ(Slot(single, 83), Wait(2, 7, 62500));

    // The gang writer ignores all of them.
    BuildRun gang = RunBuild(LoadSample("family1.prs"), Family1SingleSetup(), WriterVariant::kGang);
    ASSERT_TRUE(gang.result.built()) << gang.result.message;
    EXPECT_EQ(gang.setting[97], kFill);
    EXPECT_EQ(gang.setting[104], kFill);
    EXPECT_EQ(gang.setting[105], kFill);
    EXPECT_EQ(Le32(gang.setting, 124), 0u);
    EXPECT_EQ(Le32(gang.setting, 132), 0u);
    // Without the extension, slot 81 keeps its unextended value of 2125.
    EXPECT_EQ(Slot(gang, 81), Wait(2, 4, 2125));
    EXPECT_EQ(Slot(gang, 82), Wait(2, 4, 430));

    // Family 2 adds the extension time to slot 80 instead.
    SetupRecord family2 = Family2Setup();
    // With the same 1000, family 2 changes slot 80 while slot 81 keeps the family 2 sample's
    // value.
    family2.extensionTimeUs = 1000;
    BuildRun single2 = RunBuild(LoadSample("family2.prs"), family2, WriterVariant::kSingle);
    ASSERT_TRUE(single2.result.built()) << single2.result.message;
    EXPECT_EQ(Slot(single2, 80), Wait(2, 5, 50500));
    EXPECT_EQ(Slot(single2, 81), Wait(16, 0, 12));
}

// The reset vector is checked after the option bytes, so a refusal leaves version byte 0 and
// security byte 100 written and every byte from 101 on at fill. 4000 exceeds family 1's 0x3FFF
// limit, and 0x10 and -1 are refused as text. The English message is just the field's name.
TEST(BuildSettingImage, RejectedResetVectorStopsAfterTheOptionBytes) {
    struct Case {
        const char* text;
        Language language;
        const char* message;
        const char* caption;
    };
    const Case cases[] = {
        {"4000", Language::kEnglish, "Reset Vector Address", "Warning"},  // limit 0x3FFF
        {"0x10", Language::kEnglish, "Reset Vector Address", "Warning"},
        {"-1", Language::kJapanese, "Reset Vector アドレスが不正です", "警告"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SetupRecord setup = Family1Setup();
        setup.resetVectorText = c.text;
        BuildRun run = RunBuild(LoadSample("family1.prs"), setup, WriterVariant::kGang, c.language);
        EXPECT_EQ(run.result.outcome, BuildOutcome::kResetVectorRejected);
        EXPECT_EQ(run.result.reason, SetupText::kResetVectorRejected);
        ASSERT_EQ(run.shown.size(), 1u);
        EXPECT_EQ(run.shown[0].text, c.message);
        EXPECT_EQ(run.shown[0].caption, c.caption);
        EXPECT_EQ(run.shown[0].icon, MessageIcon::kError);
        EXPECT_EQ(run.setting[0], 2);
        EXPECT_EQ(run.setting[100], 0xFF);
        EXPECT_TRUE(AllFill(run.setting, 101, 16384));
    }
}

// Both times must lie from 0 to 4000000 microseconds inclusive. A refusal leaves everything from
// 144 on at fill. The gang writer builds the same setup because it reads neither time.
TEST(BuildSettingImage, SingleWriterRefusesExtensionTimesAboveFourSeconds) {
    struct Case {
        int32_t extension, extensionWait;
        Language language;
        const char* message;  // null: built
    };
    const Case cases[] = {
        {4000000, 4000000, Language::kEnglish, nullptr},
        {4000001, 0, Language::kEnglish, "Extension Time is illegal"},
        {0, 4000001, Language::kEnglish, "Extension Wait Time is illegal"},
        {-1, 0, Language::kEnglish, "Extension Time is illegal"},
        {0, -1, Language::kJapanese, "延長 WAIT 時間が不正です"},
        {4000001, 0, Language::kJapanese, "延長時間が不正です"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.extension) + "/" + std::to_string(c.extensionWait));
        SetupRecord setup = Family1Setup();
        setup.extensionTimeUs = c.extension;
        setup.extensionWaitTimeUs = c.extensionWait;
        BuildRun run =
            RunBuild(LoadSample("family1.prs"), setup, WriterVariant::kSingle, c.language);
        if (!c.message) {
            EXPECT_TRUE(run.result.built()) << run.result.message;
            // The 4000000 limit times 1000 is 4000000000, still inside a uint32_t.
            EXPECT_EQ(Le32(run.setting, 124), 4000000000u);
            continue;
        }
        EXPECT_EQ(run.result.outcome, BuildOutcome::kExtensionTimeRejected);
        ASSERT_EQ(run.shown.size(), 1u);
        EXPECT_EQ(run.shown[0].text, c.message);
        EXPECT_TRUE(AllFill(run.setting, 144, 16384));
        // The gang writer has no extension times to refuse.
        EXPECT_TRUE(
            RunBuild(LoadSample("family1.prs"), setup, WriterVariant::kGang).result.built());
    }
}

// Builds straight into a session's images. The parameter copy must be QelFILE_IMAGE_SIZE bytes,
// and the setting image is pre-filled with kFill so that bytes the builder skips match RunBuild's
// output, which the result must equal byte for byte.
TEST(BuildSettingImage, OnASessionUsesItsParameterAndSettingImages) {
    auto session = std::make_unique<SessionBlock>();
    std::vector<uint8_t> parameters = LoadSample("family3.prs");
    ASSERT_EQ(parameters.size(), QelFILE_IMAGE_SIZE);
    std::copy(parameters.begin(), parameters.end(), session->Parameters.Image);
    std::fill(std::begin(session->SettingImage), std::end(session->SettingImage), kFill);

    auto result = qel::setup::BuildSettingImage(Family3Setup(), *session, {});
    ASSERT_TRUE(result.built()) << result.message;
    BuildRun expected = RunBuild(parameters, Family3Setup());
    EXPECT_TRUE(std::equal(expected.setting.begin(), expected.setting.end(),
                           std::begin(session->SettingImage)));
}

}  // namespace
