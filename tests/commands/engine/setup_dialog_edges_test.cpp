// The setup dialog's lists on unusual parameter images and settings, and the positions its list
// controls keep.
#include <gtest/gtest.h>

#include "setup/setting_layout.h"
#include "setup_dialog_test_support.h"

namespace {

using namespace setup_dialog_test;
using qel::setup::OperationMode;
using qel::setup::WriterVariant;
using qelshell::SetupDialogState;

// Gives FillFromSetting an English messenger with no window attached; the tests below check only
// its return value and the state it leaves, not any message text.
qel::setup::SetupMessenger Quiet() {
    return qel::setup::SetupMessenger(qel::setup::Language::kEnglish, nullptr);
}

// Each of the 32 device records, 80 bytes apiece from offset 384, gets its bytes 36 and 37
// cleared; the expectations show that such records yield no device entry, so the device list ends
// empty with no selection (-1).
TEST(SetupDialogEdges, ParameterImageWithoutUsableDevicesGivesEmptyLists) {
    std::vector<uint8_t> parameters = LoadSample("family1.prs");
    ASSERT_EQ(parameters.size(), 16384u);
    for (size_t record = 0; record < 32; ++record) {
        parameters[384 + 80 * record + 36] = 0;
        parameters[384 + 80 * record + 37] = 0;
    }
    SetupDialogState state(WriterVariant::kGang);
    state.FillFromParameters(parameters);
    EXPECT_TRUE(state.Controls().devices.texts.empty());
    EXPECT_EQ(state.Controls().devices.selected, -1);
    // Block mode with addresses shown still builds nothing, because both block lists come from the
    // chosen device and there is none.
    state.ChooseOperationMode(OperationMode::kBlock);
    state.SetProtectionShowAddress(true);
    EXPECT_TRUE(state.Controls().startBlocks.texts.empty());
    EXPECT_TRUE(state.Controls().bootBlockEnds.texts.empty());
    state.ChooseDevice(0);  // nothing to choose; no list position appears from nowhere
    state.ChooseStartBlock(0);
    EXPECT_EQ(state.Controls().startBlocks.selected, -1);
}

TEST(SetupDialogEdges, ShowAddressChangesTextsAndKeepsPositions) {
    SetupDialogState state(WriterVariant::kGang);
    state.FillFromParameters(LoadSample("family1.prs"));
    state.ChooseDevice(1);  // QF1-032A: 32 blocks of 1 KiB
    state.ChooseOperationMode(OperationMode::kBlock);
    state.ChooseStartBlock(2);
    state.ChooseEndBlock(5);
    state.ChooseBootBlockEnd(4);
    // By default the block lists show three-digit block numbers, so position 5 reads "005".
    EXPECT_EQ(state.Controls().endBlocks.texts[5], "005");

    // Switching both lists to addresses rewrites only the texts. The values follow from 1 KiB
    // (0x400) blocks: start block 2 begins at 2 × 0x400 = 0x000800; end block 5 ends just before
    // block 6, at 6 × 0x400 − 1 = 0x0017FF; boot block end 4 ends at 5 × 0x400 − 1 = 0x0013FF.
    state.SetBlockShowAddress(true);
    state.SetProtectionShowAddress(true);
    const auto& c = state.Controls();
    EXPECT_EQ(c.startBlocks.selected, 2);
    EXPECT_EQ(c.endBlocks.selected, 5);
    EXPECT_EQ(c.bootBlockEnds.selected, 4);
    ASSERT_EQ(c.startBlocks.texts.size(), 32u);
    EXPECT_EQ(c.startBlocks.texts[0], "000000");
    EXPECT_EQ(c.startBlocks.texts[2], "000800");
    EXPECT_EQ(c.endBlocks.texts[5], "0017FF");
    EXPECT_EQ(c.bootBlockEnds.texts[4], "0013FF");
    // The record still holds block numbers, not addresses, whatever the lists show.
    EXPECT_EQ(state.Record().startBlock, 2);
    EXPECT_EQ(state.Record().endBlock, 5);

    // Turning addresses off again puts the number text back at the same position.
    state.SetBlockShowAddress(false);
    EXPECT_EQ(state.Controls().endBlocks.selected, 5);
    EXPECT_EQ(state.Controls().endBlocks.texts[5], "005");
}

TEST(SetupDialogEdges, FsBlockEndNeverBeforeStart) {
    SetupDialogState state(WriterVariant::kGang);
    state.FillFromParameters(LoadSample("family3.prs"));
    // family3 offers 64 block positions for both ends of the range.
    ASSERT_EQ(state.Controls().fsStarts.texts.size(), 64u);
    state.ChooseFsEnd(10);
    state.ChooseFsStart(30);  // after the end: the end moves along
    EXPECT_EQ(state.Record().fsBlockEnd, 30);
    EXPECT_EQ(state.Controls().fsEnds.selected, 30);
    state.ChooseFsEnd(12);  // before the start: the end stays at the start
    EXPECT_EQ(state.Record().fsBlockStart, 30);
    EXPECT_EQ(state.Record().fsBlockEnd, 30);
    // An end after the start is taken exactly as chosen.
    state.ChooseFsEnd(40);
    EXPECT_EQ(state.Record().fsBlockEnd, 40);
}

// Only the 6 MHz and 8 MHz stored oscillators give a speed, one each; 7 MHz and 0 leave the speed
// list empty rather than falling back to another rate.
TEST(SetupDialogEdges, Family2SpeedFollowsTheStoredOscillator) {
    struct Case {
        int32_t oscillatorHz;
        std::vector<std::string> speeds;
    };
    const Case cases[] = {
        {6000000, {"86400 Baud"}},
        {8000000, {"115200 Baud"}},
        {7000000, {}},
        {0, {}},
    };
    const std::vector<uint8_t> parameters = LoadSample("family2.prs");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oscillatorHz);
        std::vector<uint8_t> setting = LoadSample("family2.set");
        ASSERT_EQ(setting.size(), 16384u);
        // Overwrites the stored oscillator, a 32-bit value kept low byte first at setting offsets
        // 112..115, before the dialog reads the setting.
        for (int i = 0; i < 4; ++i) setting[112 + i] = uint8_t(uint32_t(c.oscillatorHz) >> (8 * i));
        SetupDialogState state(WriterVariant::kGang);
        ASSERT_TRUE(state.FillFromSetting(
            parameters, qel::setup::SettingImageSpan(setting.data(), 16384), Quiet()));
        EXPECT_EQ(state.Controls().speeds.texts, c.speeds);
    }
}

// For each family a freshly filled dialog selects the first listed speed and copies it into the
// record as baudRate, next to the default oscillator. The enabled security boxes, the reset-vector
// edit, read verify (option 1) and the oscillator list differ per family, while every family
// starts in chip mode with the block lists disabled.
TEST(SetupDialogEdges, FreshSettingPerFamily) {
    struct Case {
        const char* parameters;
        std::vector<std::string> speeds;
        int32_t oscillatorHz;
        int32_t baudRate;
        std::array<bool, 5> security;  // enabled boxes
        bool resetVector;
        bool readVerify;
        bool oscillatorChoice;
    };
    const Case cases[] = {
        // UART interface: the baud rates from 153600 down to the image's lowest, 9600.
        {"family1.prs",
         {"153600 Baud", "115200 Baud", "76800 Baud", "38400 Baud", "31250 Baud", "19200 Baud",
          "9600 Baud"},
         5000000,
         153600,
         {true, true, true, true, true},
         false,
         true,
         false},
        {"family2.prs",
         {"86400 Baud"},
         6000000,
         86400,
         {true, true, true, false, false},
         false,
         false,
         false},
        {"family3.prs",
         {"300K Baud", "200K Baud", "100K Baud"},
         8000000,
         300000,
         {true, true, true, false, true},
         false,
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters);
        SetupDialogState state(WriterVariant::kGang);
        state.FillFromParameters(LoadSample(c.parameters));
        const auto& controls = state.Controls();
        EXPECT_EQ(controls.speeds.texts, c.speeds);
        EXPECT_EQ(controls.speeds.selected, 0);
        EXPECT_EQ(state.Record().oscillatorHz, c.oscillatorHz);
        EXPECT_EQ(state.Record().baudRate, c.baudRate);
        EXPECT_EQ(controls.securityEnabled, c.security);
        EXPECT_EQ(controls.resetVectorEnabled, c.resetVector);
        EXPECT_EQ(controls.optionEnabled[1], c.readVerify);
        EXPECT_EQ(controls.oscillators.enabled, c.oscillatorChoice);
        EXPECT_EQ(state.Record().operationMode, OperationMode::kChip);
        EXPECT_FALSE(controls.startBlocks.enabled);
    }
}

TEST(SetupDialogEdges, ReadDisabledNeedsTheCapabilityAndAnOrdinaryDevice) {
    std::vector<uint8_t> parameters = LoadSample("family1.prs");  // sub-kind 4, capability 1
    SetupDialogState state(WriterVariant::kGang);
    state.FillFromParameters(parameters);
    // With the capability set and record 0 carrying no signature, security box 3 is offered.
    EXPECT_TRUE(state.Controls().securityEnabled[3]);
    // Bytes 1..3 of record 1 are overwritten with a signature. After refilling, choosing that
    // device turns box 3 off and choosing device 0 turns it back on, so the check follows the
    // selected device.
    parameters[384 + 80 * 1 + 1] = 0x7F;  // record 1 carries the exempt signature
    parameters[384 + 80 * 1 + 2] = 0x04;
    parameters[384 + 80 * 1 + 3] = 0x7C;
    state.FillFromParameters(parameters);
    state.ChooseDevice(1);
    EXPECT_FALSE(state.Controls().securityEnabled[3]);
    state.ChooseDevice(0);
    EXPECT_TRUE(state.Controls().securityEnabled[3]);
    // Clearing parameter byte 54 removes box 3 even for device 0, which shows that the capability
    // is read from that byte.
    parameters[54] = 0;
    state.FillFromParameters(parameters);
    EXPECT_FALSE(state.Controls().securityEnabled[3]);
}

// Each case writes a lower and an upper oscillator bound and checks the list built from them; an
// inverted range (6 MHz low, 2 MHz high) lists nothing.
TEST(SetupDialogEdges, OnTargetListsTheRoundedOscillatorRange) {
    struct Case {
        int32_t lowHz, highHz;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {4000000, 10000000, {"4 MHz", "6 MHz", "8 MHz"}},
        {1500000, 5999999, {"1 MHz", "2 MHz", "4 MHz"}},
        {8000000, 8000000, {"8 MHz"}},
        {6000000, 2000000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lowHz);
        std::vector<uint8_t> parameters = LoadSample("family3.prs");
        parameters[128 + 2] = 0x05;  // interface 0: fixed but not locked oscillator
        for (int i = 0; i < 4; ++i) {
            // Both bounds are stored low byte first, the lower one at offsets 88..91 and the upper
            // at 84..87.
            parameters[88 + i] = uint8_t(uint32_t(c.lowHz) >> (8 * i));
            parameters[84 + i] = uint8_t(uint32_t(c.highHz) >> (8 * i));
        }
        SetupDialogState state(WriterVariant::kGang);
        state.FillFromParameters(parameters);
        EXPECT_TRUE(state.Controls().onTargetEnabled);
        // The oscillator list starts empty and is filled only when on-target is switched off
        // again; while on-target is set, the list is also disabled.
        EXPECT_TRUE(state.Controls().oscillators.texts.empty());
        state.SetOnTarget(true);
        EXPECT_EQ(state.Record().clockSource, qel::setup::ClockSource::kOnTarget);
        EXPECT_FALSE(state.Controls().oscillators.enabled);
        state.SetOnTarget(false);
        EXPECT_EQ(state.Record().clockSource, qel::setup::ClockSource::kFromList);
        EXPECT_EQ(state.Controls().oscillators.texts, c.entries);
        if (!c.entries.empty()) {
            EXPECT_EQ(state.Controls().oscillators.selected, 0);
            // Choosing the last entry must store the value RoundedOscillatorEntry gives for the
            // upper bound.
            state.ChooseOscillator(int(c.entries.size()) - 1);
            EXPECT_EQ(state.Record().oscillatorHz, qelshell::RoundedOscillatorEntry(c.highHz));
        }
    }
}

TEST(SetupDialogEdges, EarlierLayoutIsConvertedBeforeTheDeviceIsShown) {
    std::vector<uint8_t> setting = LoadSample("family1-single.set");  // record 3 = position 2
    ASSERT_EQ(setting.size(), 16384u);
    // A marker of 1 makes the setting read as the earlier layout. Its device index 2 is converted
    // to record 3 before the list position is chosen, while index 7 has no usable record after
    // conversion, so the fill fails.
    setting[qel::setup::set::kMarker] = 1;
    setting[qel::setup::set::kDeviceIndex] = 2;
    SetupDialogState state(WriterVariant::kSingle);
    ASSERT_TRUE(state.FillFromSetting(
        LoadSample("family1.prs"), qel::setup::SettingImageSpan(setting.data(), 16384), Quiet()));
    EXPECT_EQ(state.Record().deviceIndex, 3);
    EXPECT_EQ(state.Controls().devices.selected, 2);
    EXPECT_EQ(state.Controls().devices.texts[2], "QF1-060A");

    setting[qel::setup::set::kMarker] = 1;
    setting[qel::setup::set::kDeviceIndex] = 7;  // beyond the usable records
    EXPECT_FALSE(state.FillFromSetting(
        LoadSample("family1.prs"), qel::setup::SettingImageSpan(setting.data(), 16384), Quiet()));
}

}  // namespace

namespace {

// A stored reset vector is shown wherever the edit is offered, so OK keeps it.
TEST(SetupDialogEdges, StoredResetVectorShownWhereTheEditIsOffered) {
    // Sub-kinds 3 and 18 offer the reset-vector edit and show the stored vector; 4 and 1 offer
    // none and leave the text empty.
    struct Case {
        uint8_t subKind;
        bool offered;
        const char* shown;
    };
    const Case cases[] = {
        {3, true, "001234"}, {18, true, "001234"}, {4, false, ""}, {1, false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.subKind));
        std::vector<uint8_t> parameters = LoadSample("family1.prs");
        std::vector<uint8_t> setting = LoadSample("family1.set");
        ASSERT_EQ(setting.size(), 16384u);
        // The sub-kind is written into both images, parameter byte 53 and setting byte 85, so the
        // two agree.
        parameters[53] = c.subKind;
        setting[85] = c.subKind;
        // The vector is stored low byte first in setting bytes 101..103: 0x34, 0x12 and 0x00 give
        // 0x001234, shown as the six hex digits "001234".
        setting[101] = 0x34;
        setting[102] = 0x12;
        setting[103] = 0x00;
        SetupDialogState state(WriterVariant::kGang);
        ASSERT_TRUE(state.FillFromSetting(
            parameters, qel::setup::SettingImageSpan(setting.data(), 16384), Quiet()));
        EXPECT_EQ(state.Controls().resetVectorEnabled, c.offered);
        EXPECT_EQ(state.Record().resetVectorText, c.shown);
    }
}

}  // namespace
