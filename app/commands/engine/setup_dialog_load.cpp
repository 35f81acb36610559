// Filling the setup dialog from the parameter image alone (a fresh setting) or from a stored
// setting image: which device, clock, speed, blocks and boxes it starts with.
#include <setup/option_bytes.h>
#include <setup/setting_layout.h>

#include <algorithm>
#include <limits>

#include "format_text.h"
#include "setup_dialog_state.h"

namespace qelshell {
namespace {

namespace prm = qel::setup::prm;
namespace set = qel::setup::set;
using qel::setup::ClockSource;
using qel::setup::ImageReader;
using qel::setup::OperationMode;

// A stored 2500000 Hz serial clock limit stands for 2 MHz.
int32_t SerialClockLimit(int32_t hz) {
    // Example: 2500000 becomes 2000000; any other value, such as 4000000, comes back unchanged.
    // Applied to both ends of the serial clock range before listing.
    return hz == 2500000 ? 2000000 : hz;
}

}  // namespace

// The image is copied, so later reads do not depend on the caller's buffer. A header or record
// that cannot be read leaves a default-constructed one instead of failing.
void SetupDialogState::LoadParameterImage(std::span<const uint8_t> parameterImage) {
    parameterImage_.assign(parameterImage.begin(), parameterImage.end());
    header_ = prm::ReadParameterHeader(parameterImage_).value_or(prm::ParameterHeader{});
    interface_ = prm::ReadInterfaceRecord(parameterImage_, header_.interfaceIndex)
                     .value_or(prm::InterfaceRecord{});
    // Always record 0, whichever interface the header names; the oscillator lock test uses these
    // flags.
    firstInterfaceFlags_ =
        prm::ReadInterfaceRecord(parameterImage_, 0).value_or(prm::InterfaceRecord{}).flags;
    // rule_ must be set before ApplyFamilyRule or any rule_-> test, so every fill loads the image
    // first.
    rule_ = &FamilyRuleFor(header_.family, header_.subKind, variant_);
}

void SetupDialogState::BuildDeviceList() {
    // deviceMap_ turns a list position into a device record index; only the indices
    // UsableDeviceIndices returns are listed, in that order.
    deviceMap_ = prm::UsableDeviceIndices(parameterImage_);
    controls_.devices = ChoiceList{};
    controls_.devices.enabled = true;
    for (uint8_t index : deviceMap_) {
        controls_.devices.texts.push_back(
            prm::ReadDeviceRecord(parameterImage_, index).value_or(prm::DeviceRecord{}).name);
    }
}

void SetupDialogState::BuildInterfaceList() {
    // One entry, the interface the header names, selected and enabled.
    controls_.interfaces = ChoiceList{{interface_.name}, 0, true};
}

void SetupDialogState::FillSpeedsFresh() {
    // Interface kinds 1 and 2 get serial clocks; every other kind gets baud rates, which
    // speedIsBaud_ records for later choices.
    const bool serialKind = interface_.kind == 1 || interface_.kind == 2;
    speedIsBaud_ = !serialKind;
    if (serialKind) {
        // record_.serialClockHz is passed as the field ListSpeeds may set with takeFirst true; the
        // baud rate then takes the header default, as the other speed.
        ListSpeeds(SerialClockEntries(), SerialClockLimit(header_.minSerialClockHz),
                   SerialClockLimit(header_.maxSerialClockHz), 0, true, record_.serialClockHz);
        record_.baudRate = header_.defaultBaud;
    } else {
        ListSpeeds(BaudEntries(), header_.minBaud, header_.maxBaud, 0, true, record_.baudRate);
        record_.serialClockHz = header_.defaultSerialClockHz;
    }
}

void SetupDialogState::FillFromParameters(std::span<const uint8_t> parameterImage) {
    // Clear(false) keeps the file names and enables OK.
    Clear(false);
    LoadParameterImage(parameterImage);
    BuildDeviceList();
    // Position -1 when the image has no usable device; otherwise the first one.
    ChooseDevice(deviceMap_.empty() ? -1 : 0);
    BuildInterfaceList();
    record_.multiplierCode = prm::DefaultMultiplierCode(header_);
    ShowMultiplier();

    if (rule_->speed == SpeedRule::kByInterfaceKind) {
        const bool fixed = (interface_.flags & prm::kFixedOscillatorFlag) != 0;
        // A fixed-oscillator flag on the chosen interface overrides the header's default
        // frequency.
        record_.oscillatorHz = fixed ? interface_.fixedOscillatorHz : header_.defaultOscillatorHz;
        FillSpeedsFresh();
    } else if (rule_->speed == SpeedRule::kFamily2) {
        record_.oscillatorHz = header_.defaultOscillatorHz;
        // A header default of 86400 picks the 6 MHz pair; any other value picks the 8 MHz, 115200
        // Baud pair, whose rate then replaces the header default.
        const auto& pair = Family2Speeds()[header_.defaultBaud == 86400 ? 0 : 1];
        controls_.speeds = ChoiceList{{pair.text}, 0, true};
        record_.baudRate = pair.baudRate;
        // In this case the serial clock simply equals the oscillator frequency.
        record_.serialClockHz = record_.oscillatorHz;
    } else {
        const auto first = prm::ReadInterfaceRecord(parameterImage_, 0);
        // The oscillator comes from the first interface record, or 0 if it cannot be read.
        record_.oscillatorHz = first ? first->fixedOscillatorHz : 0;
        speedIsBaud_ = true;
        ListSpeeds(Family3SpeedEntries(), 0, std::numeric_limits<int32_t>::max(), 0, true,
                   record_.baudRate);
    }
    // Only a kInterfaceFlag rule can unlock the clock controls, and only if record 0 lacks the
    // lock flag; kLocked rows keep all three disabled.
    const bool unlocked = rule_->oscillator == OscillatorRule::kInterfaceFlag &&
                          (firstInterfaceFlags_ & prm::kLockedOscillatorFlag) == 0;
    controls_.oscillators.enabled = unlocked;
    controls_.onTargetEnabled = unlocked;
    controls_.frequencyEnabled = unlocked;
    ShowOscillator();

    ChooseOperationMode(OperationMode::kChip);
    record_.commandOptions = qel::setup::CommandOptionsFromByte(header_.defaultCommandOptions);
    if (header_.family == prm::kFamily1) {
        // The default security byte names the checked boxes by set bits.
        const uint8_t bits = header_.defaultSecurity;
        // Example: 0x05 checks the first and third boxes; bits above 0x10 are ignored.
        record_.security = {(bits & 0x01) != 0, (bits & 0x02) != 0, (bits & 0x04) != 0,
                            (bits & 0x08) != 0, (bits & 0x10) != 0};
    }
    // Moved in as a string: GCC 12 warns wrongly (-Wrestrict) about assigning the literal here.
    record_.resetVectorText = std::string(rule_->showsResetVector ? "0" : "");
    // Runs after the device is chosen, as it reads header_ and the device signature.
    ApplyFamilyRule();
}

bool SetupDialogState::FillFromSetting(std::span<const uint8_t> parameterImage,
                                       qel::setup::SettingImageSpan settingImage,
                                       const qel::setup::SetupMessenger& messenger) {
    // Conversion comes first; a refusal returns false before Clear, so the dialog keeps what it
    // showed.
    const auto converted =
        qel::setup::ConvertEarlierLayout(settingImage, parameterImage, messenger);
    if (converted.outcome == qel::setup::EarlierLayoutOutcome::kRefused) return false;

    Clear(false);
    // Reads the setting image as it is after the conversion.
    const ImageReader image{std::span<const uint8_t>(settingImage)};
    // An unreadable byte or word reads as 0; the 16- and 32-bit values are taken as signed.
    auto u8 = [&](size_t at) { return image.u8(at).value_or(0); };
    auto le16 = [&](size_t at) { return int16_t(image.le16(at).value_or(0)); };
    auto le32 = [&](size_t at) { return int32_t(image.le32(at).value_or(0)); };

    LoadParameterImage(parameterImage);
    SetSettingFileName(image.text(set::kSettingFileName, set::kSettingFileNameSize).value_or(""));
    // The parameter file name is taken from offset 14 of the parameter header copy kept in the
    // setting image.
    controls_.parameterFileName =
        image.text(set::kParameterHeader + 14, prm::kFileNameSize).value_or("");
    BuildDeviceList();
    // Example: with deviceMap_ {2, 5, 7} a stored index 5 gives position 1; an index not listed
    // falls back to position 0, an empty list to -1.
    const auto at = std::find(deviceMap_.begin(), deviceMap_.end(), u8(set::kDeviceIndex));
    ChooseDevice(deviceMap_.empty()       ? -1
                 : at == deviceMap_.end() ? 0
                                          : int(at - deviceMap_.begin()));
    BuildInterfaceList();

    record_.oscillatorHz = le32(set::kOscillator);
    // A stored 0 means the clock is on the target; any other byte means a list entry.
    record_.clockSource =
        u8(set::kClockSource) == 0 ? ClockSource::kOnTarget : ClockSource::kFromList;
    controls_.onTargetChecked = record_.clockSource == ClockSource::kOnTarget;
    // The typed frequency text is filled only for "On Target"; otherwise it stays empty.
    if (controls_.onTargetChecked) controls_.frequencyText = std::to_string(record_.oscillatorHz);
    record_.serialClockHz = le32(set::kSerialClock);
    record_.baudRate = le32(set::kBaudRate);

    const uint8_t family = u8(set::kFamily);
    const uint8_t security = u8(set::kSecurity);
    // The family is taken from the setting image here, not from header_.
    if (family == prm::kFamily2) {
        const auto& pairs = Family2Speeds();
        // The pair is found by oscillator frequency; with no match the speed list stays empty but
        // enabled.
        const auto pair = std::find_if(pairs.begin(), pairs.end(), [&](const Family2Speed& p) {
            return p.oscillatorHz == record_.oscillatorHz;
        });
        controls_.speeds = ChoiceList{};
        controls_.speeds.enabled = true;
        if (pair != pairs.end()) controls_.speeds = ChoiceList{{pair->text}, 0, true};
        record_.security = qel::setup::SecurityChecksFromByte(family, security);
    } else if (family == prm::kFamily3) {
        speedIsBaud_ = true;
        // The field argument goes to this local, so record_.baudRate keeps the stored rate.
        int32_t unused = 0;
        const int32_t shown =
            record_.baudRate == 100000 || record_.baudRate == 200000 ? record_.baudRate : 300000;
        ListSpeeds(Family3SpeedEntries(), 0, std::numeric_limits<int32_t>::max(), shown, false,
                   unused);
        // The 0x17 mask keeps only bits 0, 1, 2 and 4 of the stored byte.
        record_.security = qel::setup::SecurityChecksFromByte(family, security & 0x17);
    } else {
        const uint8_t kind = u8(set::kInterfaceKind);
        // The interface kind also comes from the setting image: kinds 1 and 2 show serial clocks,
        // the rest baud rates.
        speedIsBaud_ = !(kind == 1 || kind == 2);
        int32_t unused = 0;
        if (speedIsBaud_) {
            ListSpeeds(BaudEntries(), header_.minBaud, header_.maxBaud, record_.baudRate, false,
                       unused);
        } else {
            ListSpeeds(SerialClockEntries(), SerialClockLimit(header_.minSerialClockHz),
                       SerialClockLimit(header_.maxSerialClockHz), record_.serialClockHz, false,
                       unused);
        }
        record_.security = qel::setup::SecurityChecksFromByte(family, security);
    }
    // An existing setting keeps its clock.
    controls_.oscillators.enabled = false;
    controls_.onTargetEnabled = false;
    controls_.frequencyEnabled = false;
    ShowOscillator();

    // The stored multiplier code replaces any default before ShowMultiplier reflects it.
    record_.multiplierCode = u8(set::kMultiplierCode);
    ShowMultiplier();
    record_.blockAddressDisplay = u8(set::kBlockAddressDisplay) != 0;
    // Mode byte 1 means block mode; any other value means chip mode.
    ChooseOperationMode(u8(set::kOperationMode) == 1 ? OperationMode::kBlock
                                                     : OperationMode::kChip);
    // Block numbers are read as signed 16-bit values, with 0 when unreadable.
    record_.startBlock = le16(set::kStartBlock);
    record_.endBlock = le16(set::kEndBlock);
    record_.bootBlockEnd = u8(set::kBootBlockEnd);
    record_.fsBlockStart = le16(set::kFsBlockStart);
    record_.fsBlockEnd = le16(set::kFsBlockEnd);
    record_.protectionAddressDisplay = u8(set::kProtectionAddressDisplay) != 0;
    BuildProtectionLists();
    // Read again after BuildProtectionLists, so the record ends with the stored byte even if
    // building the lists touched it.
    record_.bootBlockEnd = u8(set::kBootBlockEnd);
    record_.commandOptions = qel::setup::CommandOptionsFromByte(u8(set::kCommandOptions));

    if (variant_ == qel::setup::WriterVariant::kSingle) {
        const uint8_t supply = u8(set::kSupplyVoltage);
        // 0x50 gives 5 V, 0x33 gives 3.3 V, any other byte gives target supply.
        record_.supplyVoltage = supply == 0x50   ? qel::setup::SupplyVoltage::k5V
                                : supply == 0x33 ? qel::setup::SupplyVoltage::k3V3
                                                 : qel::setup::SupplyVoltage::kTarget;
        record_.logRecording = u8(set::kLogRecording) != 0;
        const uint8_t button = u8(set::kButtonOperation);
        // Button values above 4 fall back to doing nothing.
        record_.buttonOperation = button <= 4 ? qel::setup::ButtonOperation(button)
                                              : qel::setup::ButtonOperation::kNothing;
        // The stored value is read unsigned and divided by 1000 for the text, e.g. 5000 shows as
        // "5".
        controls_.extensionTimeText = std::to_string(uint32_t(le32(set::kExtensionTime)) / 1000);
        controls_.extensionWaitTimeText =
            std::to_string(uint32_t(le32(set::kExtensionWaitTime)) / 1000);
    }
    ApplyFamilyRule();
    // Wherever the operator may type a reset vector, the stored one is shown: an empty edit
    // would store 0 on OK and lose it.
    if (controls_.resetVectorEnabled) {
        // The three bytes are printed highest offset first, e.g. bytes 00 10 02 at offsets 0, 1, 2
        // give "021000".
        record_.resetVectorText = Format("%02X%02X%02X", u8(set::kResetVector + 2),
                                         u8(set::kResetVector + 1), u8(set::kResetVector));
    }
    // Positions are chosen last, once every list they refer to has been built.
    SelectPositions();
    return true;
}

}  // namespace qelshell
