// Parameter images and set-ups that would make the builder read outside the image or convert
// with a zero clock: each is refused with its message, and the setting image stays untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "setup/setup_test_support.h"

namespace {

using namespace setup_test;
using qel::setup::BuildOutcome;
using qel::setup::SetupRecord;
using qel::setup::SetupText;

// Offsets in family1.prs: device record 0 and parameter set 1.
constexpr size_t kRecord0 = 384;
// Device record n starts at 384 + 80 n, so kRecord0 + 30, + 36 and + 38 are record 0's
// first-block, block-count and parameter-set fields as the cases use them. Parameter set 1's words
// 50 to 52 sit at kSet1 + 200 to + 208.
constexpr size_t kSet1 = 7040;

using ImageEdit = std::function<void(std::vector<uint8_t>&)>;
using SetupEdit = std::function<void(SetupRecord&)>;

// One hostile input: an edit to the sample image and an edit to the setup, each applied to a fresh
// copy, plus the refusal expected, if any.
struct Case {
    const char* what;
    ImageEdit editImage;
    SetupEdit editSetup;
    std::optional<SetupText> refusal;  // nullopt: the edge still builds
    // With the default "", find returns 0, so a case that names no value checks only the reason
    // and the message's equality with what was shown.
    const char* mentions = "";         // a value the message must name
};

// No-op edits for cases that change only the setup or only the image.
void Keep(std::vector<uint8_t>&) {}
void KeepSetup(SetupRecord&) {}

// Byte writes through at(), so an offset outside the image throws rather than writing past it.
ImageEdit Byte(size_t offset, uint8_t value) {
    return [=](std::vector<uint8_t>& image) { image.at(offset) = value; };
}
// Word and Long go through PutLe16 and PutLe32. A Word of 0xFFFF is what the negative cases use,
// and their messages name it as -1.
ImageEdit Word(size_t offset, uint16_t value) {
    return [=](std::vector<uint8_t>& image) { PutLe16(image, offset, value); };
}
ImageEdit Long(size_t offset, uint32_t value) {
    return [=](std::vector<uint8_t>& image) { PutLe32(image, offset, value); };
}
// The image ends early; a fresh vector, so that its allocation ends there too.
ImageEdit Truncate(size_t size) {
    // size must not exceed the image's size, or begin() + size runs past end(). The cases below
    // truncate the 16384-byte sample to at most 16383 bytes.
    return [=](std::vector<uint8_t>& image) {
        image = std::vector<uint8_t>(image.begin(), image.begin() + long(size));
    };
}

// Every case builds from family1.prs and the family 1 setup with a single edit, so that edit alone
// causes the refusal. Cases with no refusal show that the limit itself still builds.
TEST(HostileParameterImages, AreRefusedBeforeAnythingIsWritten) {
    // Cases come in boundary pairs. First block 1010 plus record 0's 16 blocks reaches entry 1025
    // and is refused, while 1008 ends at 1023, the last of 1024 entries. Block A at 16265 runs one
    // byte past the image and 16264 ends on its last byte, so block A is 120 bytes long. Messages
    // name offsets in hex, 16265 being 0x3F89.
    const Case cases[] = {
        {"empty image", Truncate(0), KeepSetup, SetupText::kImageTooShort, "0"},
        {"one byte short", Truncate(16383), KeepSetup, SetupText::kImageTooShort, "16383"},
        {"header only", Truncate(128), KeepSetup, SetupText::kImageTooShort, "128"},
        {"device index 32", Keep, [](SetupRecord& s) { s.deviceIndex = 32; },
         SetupText::kDeviceIndexOutOfRange, "32"},
        {"device index 255", Keep, [](SetupRecord& s) { s.deviceIndex = 255; },
         SetupText::kDeviceIndexOutOfRange, "255"},
        {"unused device record", Keep, [](SetupRecord& s) { s.deviceIndex = 2; },
         SetupText::kDeviceRecordUnused, "2"},
        {"negative block count", Word(kRecord0 + 36, 0xFFFF), KeepSetup,
         SetupText::kBlockCountOutOfRange, "-1"},
        {"1025 blocks overflow the block area", Word(kRecord0 + 36, 1025), KeepSetup,
         SetupText::kBlockCountOutOfRange, "1025"},
        {"blocks run past the block table", Word(kRecord0 + 30, 1010), KeepSetup,
         SetupText::kBlockTableOutOfRange, "1025"},
        {"blocks ending at the last table entry", Word(kRecord0 + 30, 1008), KeepSetup,
         std::nullopt},
        {"negative first block", Word(kRecord0 + 30, 0xFFFF), KeepSetup,
         SetupText::kBlockTableOutOfRange, "-1"},
        {"1024 blocks fill table and area exactly", Word(kRecord0 + 36, 1024), KeepSetup,
         std::nullopt},
        {"parameter set 0", Byte(kRecord0 + 38, 0), KeepSetup, SetupText::kParameterSetMissing,
         "0"},
        {"parameter set 24 ends past the image", Byte(kRecord0 + 38, 24), KeepSetup,
         SetupText::kParameterSetOutsideImage, "24"},
        {"parameter set 255", Byte(kRecord0 + 38, 255), KeepSetup,
         SetupText::kParameterSetOutsideImage, "255"},
        {"parameter set 23 is the last inside", Byte(kRecord0 + 38, 23), KeepSetup, std::nullopt},
        {"data block A one byte past the end", Long(kSet1 + 4 * 50, 16265), KeepSetup,
         SetupText::kExtraBlockOutsideImage, "0x3F89"},
        {"data block A ending at the last byte", Long(kSet1 + 4 * 50, 16264), KeepSetup,
         std::nullopt},
        {"data block B offset wrapping 32 bits", Long(kSet1 + 4 * 51, 0xFFFFFFF0), KeepSetup,
         SetupText::kExtraBlockOutsideImage, "0xFFFFFFF0"},
        {"data block C one byte past the end", Long(kSet1 + 4 * 52, 16353), KeepSetup,
         SetupText::kExtraBlockOutsideImage, "0x3FE1"},
        {"data block A offset 0xFFFF means none", Long(kSet1 + 4 * 50, 0xFFFF), KeepSetup,
         std::nullopt},
        {"interface index 8", Byte(125, 8), KeepSetup, SetupText::kInterfaceIndexOutOfRange, "8"},
        {"device family 0", Byte(48, 0), KeepSetup, SetupText::kFamilyUnsupported, "0"},
        {"device family 4", Byte(48, 4), KeepSetup, SetupText::kFamilyUnsupported, "4"},
        {"zero oscillator", Keep, [](SetupRecord& s) { s.oscillatorHz = 0; },
         SetupText::kOscillatorNotPositive, "0"},
        {"negative oscillator", Keep, [](SetupRecord& s) { s.oscillatorHz = -5; },
         SetupText::kOscillatorNotPositive, "-5"},
        {"operating clock truncates to 0", Keep,
         [](SetupRecord& s) {
             // 1 Hz times 0.5 gives 0.5 Hz, which truncates to a 0 Hz operating clock, and the
             // message names the 0.5 before truncation.
             s.oscillatorHz = 1;
             s.multiplier = 0.5f;
         },
         SetupText::kOperatingClockOutOfRange, "0.5"},
        {"operating clock beyond 32 bits", Keep,
         [](SetupRecord& s) {
             // 2000000000 times 15.9 is about 31.8 GHz, beyond the 4294967295 a 32-bit field
             // holds.
             s.oscillatorHz = 2000000000;
             s.multiplier = 15.9f;
         },
         SetupText::kOperatingClockOutOfRange, "2000000000"},
        {"multiplier not a number", Keep, [](SetupRecord& s) { s.multiplier = std::nanf(""); },
         SetupText::kOperatingClockOutOfRange},
        {"end block past the device", Keep, [](SetupRecord& s) { s.endBlock = 16; },
         SetupText::kEndBlockOutOfRange, "16"},
        {"negative end block", Keep, [](SetupRecord& s) { s.endBlock = -1; },
         SetupText::kEndBlockOutOfRange, "-1"},
        {"start block after the end block", Keep,
         [](SetupRecord& s) {
             // Block mode is set so that the start-after-end check applies. Device 0 has 16
             // blocks, so end block 3 is in range and start block 5 is what gets refused.
             s.operationMode = qel::setup::OperationMode::kBlock;
             s.startBlock = 5;
             s.endBlock = 3;
         },
         SetupText::kStartBlockOutOfRange, "5"},
        {"empty setting name", Keep, [](SetupRecord& s) { s.settingFileName.clear(); },
         SetupText::kSettingNameEmpty},
        {"33-byte setting name", Keep,
         [](SetupRecord& s) { s.settingFileName = std::string(33, 'x'); },
         SetupText::kSettingNameTooLong},
        {"blank setting name", Keep, [](SetupRecord& s) { s.settingFileName = "   "; },
         SetupText::kSettingNameBlank},
    };
    // The offsets in the cases assume the 16384-byte sample, so a different size stops the test
    // here.
    const std::vector<uint8_t> sample = LoadSample("family1.prs");
    ASSERT_EQ(sample.size(), 16384u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy per case, so one case's edit never reaches the next.
        std::vector<uint8_t> parameters = sample;
        c.editImage(parameters);
        SetupRecord setup = Family1Setup();
        c.editSetup(setup);
        // RunBuild gives the outcome, every message shown and the setting image it left.
        BuildRun run = RunBuild(std::move(parameters), setup);
        // Edge cases only have to build; they have no message or image to check.
        if (!c.refusal) {
            EXPECT_TRUE(run.result.built()) << run.result.message;
            continue;
        }
        EXPECT_EQ(run.result.outcome, BuildOutcome::kRefused);
        EXPECT_EQ(run.result.reason, *c.refusal);
        // ASSERT stops the test on a wrong count, so shown[0] is never read from an empty list. It
        // also ends the remaining cases.
        ASSERT_EQ(run.shown.size(), 1u);
        EXPECT_EQ(run.shown[0].text, run.result.message);
        EXPECT_NE(run.result.message.find(c.mentions), std::string::npos) << run.result.message;
        // A refusal must leave every setting byte at kFill, so nothing is written before
        // validation finishes.
        EXPECT_TRUE(std::all_of(run.setting.begin(), run.setting.end(),
                                [](uint8_t b) { return b == kFill; }));
    }
}

// Device index 2 is refused as an unused record. With Japanese chosen, the one shown message has a
// Japanese caption and names the record in Japanese. The writer variant is passed only because the
// language follows it.
TEST(HostileParameterImages, RefusalsReadInTheApplicationsLanguage) {
    SetupRecord setup = Family1Setup();
    setup.deviceIndex = 2;
    BuildRun run = RunBuild(LoadSample("family1.prs"), setup, qel::setup::WriterVariant::kGang,
                            qel::setup::Language::kJapanese);
    ASSERT_EQ(run.shown.size(), 1u);
    EXPECT_EQ(run.shown[0].caption, "警告");
    EXPECT_NE(run.shown[0].text.find("デバイスレコード 2"), std::string::npos) << run.shown[0].text;
}

}  // namespace
