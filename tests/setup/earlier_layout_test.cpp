/*
 * Checks ConvertEarlierLayout against the sample parameter file with two usable device records, 1
 * and 3. A marker of 1 in byte 0 marks the earlier layout. The conversion turns the list position
 * in byte 201 into a record index, or refuses it with one shown message. A following
 * BuildSettingImage then writes the current marker and layout.
 */
#include "setup/earlier_layout.h"

#include <gtest/gtest.h>

#include "setup/setup_test_support.h"

namespace {

using namespace setup_test;
using qel::setup::ConvertEarlierLayout;
using qel::setup::EarlierLayoutOutcome;
using qel::setup::Language;
using qel::setup::SetupMessenger;

// family1.prs with record 0 unused as well: the usable records are 1 and 3.
std::vector<uint8_t> ParametersWithRecords0And2Unused() {
    std::vector<uint8_t> parameters = LoadSample("family1.prs");
    if (!parameters.empty()) PutLe16(parameters, 384 + 36, 0);
    return parameters;
}

std::vector<uint8_t> Setting(uint8_t marker, uint8_t deviceByte) {
    // Every byte other than the marker and the device byte holds kFill, so any other byte the
    // conversion writes would show.
    std::vector<uint8_t> setting(qel::setup::kImageSize, kFill);
    setting[0] = marker;
    setting[201] = deviceByte;
    return setting;
}

TEST(ConvertEarlierLayout, TurnsTheListPositionIntoTheRecordIndex) {
    struct Case {
        uint8_t marker;
        uint8_t deviceByte;
        EarlierLayoutOutcome outcome;
        uint8_t byte201After;
    };
    // With marker 1, position 0 maps to record 1 and position 1 to record 3. Positions 2 and 255
    // fall past the two usable records and are refused, leaving the byte as it was. Markers 2 and
    // 0 leave the image alone.
    const Case cases[] = {
        {1, 0, EarlierLayoutOutcome::kConverted, 1},
        {1, 1, EarlierLayoutOutcome::kConverted, 3},
        {1, 2, EarlierLayoutOutcome::kRefused, 2},  // only two usable records
        {1, 255, EarlierLayoutOutcome::kRefused, 255},
        {2, 1, EarlierLayoutOutcome::kNotEarlierLayout, 1},
        {0, 1, EarlierLayoutOutcome::kNotEarlierLayout, 1},
    };
    const std::vector<uint8_t> parameters = ParametersWithRecords0And2Unused();
    for (const auto& c : cases) {
        SCOPED_TRACE("marker " + std::to_string(c.marker) + " byte " +
                     std::to_string(c.deviceByte));
        std::vector<uint8_t> setting = Setting(c.marker, c.deviceByte);
        RecordingSink sink;
        auto result =
            ConvertEarlierLayout(qel::setup::SettingImageSpan(setting.data(), setting.size()),
                                 parameters, SetupMessenger(Language::kEnglish, &sink));
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(setting[201], c.byte201After);
        EXPECT_EQ(setting[0], c.marker);  // the next build writes the current marker
        // A refusal is shown exactly once through the sink, and its message quotes the rejected
        // position.
        EXPECT_EQ(sink.shown.size(), c.outcome == EarlierLayoutOutcome::kRefused ? 1u : 0u);
        if (c.outcome == EarlierLayoutOutcome::kRefused) {
            EXPECT_NE(result.message.find(std::to_string(c.deviceByte)), std::string::npos)
                << result.message;
        }
    }
}

TEST(ConvertEarlierLayout, NextBuildWritesTheCurrentMarkerAndTheIndex) {
    const std::vector<uint8_t> parameters = ParametersWithRecords0And2Unused();
    std::vector<uint8_t> setting = Setting(1, 1);
    auto converted =
        ConvertEarlierLayout(qel::setup::SettingImageSpan(setting.data(), setting.size()),
                             parameters, SetupMessenger(Language::kEnglish, nullptr));
    ASSERT_EQ(converted.outcome, EarlierLayoutOutcome::kConverted);

    // Builds with the converted device index 3 and end block 59. The build must write marker 2,
    // index 3 at bytes 201 and 203, and 0xEFFF at byte 212.
    qel::setup::SetupRecord setup = Family1Setup();
    setup.deviceIndex = converted.deviceIndex;
    setup.endBlock = 59;
    auto result = qel::setup::BuildSettingImage(
        setup, parameters, qel::setup::SettingImageSpan(setting.data(), setting.size()), {});
    ASSERT_TRUE(result.built()) << result.message;
    EXPECT_EQ(setting[0], 2);
    EXPECT_EQ(setting[201], 3);
    EXPECT_EQ(setting[203], 3);
    EXPECT_EQ(Le32(setting, 212), 0xEFFFu);
}

}  // namespace
