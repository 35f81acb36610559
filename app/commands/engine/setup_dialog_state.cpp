#include "setup_dialog_state.h"

#include <setup/option_bytes.h>
#include <setup/setting_layout.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

namespace qelshell {
namespace {

namespace prm = qel::setup::prm;
namespace set = qel::setup::set;
using qel::setup::ClockSource;
using qel::setup::ImageReader;
using qel::setup::OperationMode;

std::string Format(const char* format, auto... args) {
    char text[64];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// A stored 2500000 Hz serial clock limit stands for 2 MHz.
int32_t SerialClockLimit(int32_t hz) {
    return hz == 2500000 ? 2000000 : hz;
}

std::string FrequencyText(int32_t hz) {
    if (hz > 0 && hz % 1000000 == 0) return Format("%d MHz", int(hz / 1000000));
    return Format("%d Hz", int(hz));
}

// A decimal number as typed; blanks around it are allowed. Anything else, or a value beyond
// int32, reads as the largest int32 so that the range check refuses it.
int32_t DecimalOrRefused(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return 0;
    const size_t last = text.find_last_not_of(' ');
    int32_t value = 0;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    const auto [ptr, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || ptr != end || value < 0) return std::numeric_limits<int32_t>::max();
    return value;
}

}  // namespace

SetupDialogState::SetupDialogState(qel::setup::WriterVariant variant) : variant_(variant) {
    Clear(true);
}

void SetupDialogState::Clear(bool waitForSelection) {
    const std::string settingName = controls_.settingFileName;
    const std::string parameterName = controls_.parameterFileName;
    controls_ = SetupControls{};
    controls_.settingFileName = settingName;
    controls_.parameterFileName = parameterName;
    record_ = qel::setup::SetupRecord{};
    record_.settingFileName = settingName;
    deviceMap_.clear();
    blockEnds_.clear();
    speedEntries_.clear();
    oscillatorValues_.clear();
    controls_.okEnabled = !waitForSelection;
    controls_.singleControlsEnabled =
        !waitForSelection && variant_ == qel::setup::WriterVariant::kSingle;
    if (variant_ == qel::setup::WriterVariant::kSingle) {
        // A fresh single-writer setting: the target supplies itself, the button runs the EPV.
        record_.buttonOperation = qel::setup::ButtonOperation::kEpv;
        controls_.extensionTimeText = "0";
        controls_.extensionWaitTimeText = "0";
    }
}

void SetupDialogState::ClearNames() {
    controls_.settingFileName.clear();
    controls_.parameterFileName.clear();
    record_.settingFileName.clear();
}

void SetupDialogState::LoadParameterImage(std::span<const uint8_t> parameterImage) {
    parameterImage_.assign(parameterImage.begin(), parameterImage.end());
    header_ = prm::ReadParameterHeader(parameterImage_).value_or(prm::ParameterHeader{});
    interface_ = prm::ReadInterfaceRecord(parameterImage_, header_.interfaceIndex)
                     .value_or(prm::InterfaceRecord{});
    firstInterfaceFlags_ =
        prm::ReadInterfaceRecord(parameterImage_, 0).value_or(prm::InterfaceRecord{}).flags;
    rule_ = &FamilyRuleFor(header_.family, header_.subKind, variant_);
}

void SetupDialogState::BuildDeviceList() {
    deviceMap_ = prm::UsableDeviceIndices(parameterImage_);
    controls_.devices = ChoiceList{};
    controls_.devices.enabled = true;
    for (uint8_t index : deviceMap_) {
        controls_.devices.texts.push_back(
            prm::ReadDeviceRecord(parameterImage_, index).value_or(prm::DeviceRecord{}).name);
    }
}

void SetupDialogState::BuildInterfaceList() {
    controls_.interfaces = ChoiceList{{interface_.name}, 0, true};
}

void SetupDialogState::ShowMultiplier() {
    // The code comes from the parameter image; the list only shows it.
    record_.multiplier = qel::setup::MultiplierFromCode(record_.multiplierCode);
    controls_.multipliers = ChoiceList{
        {Format("%d.%d", record_.multiplierCode >> 4, record_.multiplierCode & 0x0F)}, 0, false};
}

void SetupDialogState::ShowOscillator() {
    if (controls_.onTargetChecked) {
        controls_.oscillators = ChoiceList{{"-----"}, 0, false};
        return;
    }
    if (!oscillatorValues_.empty()) {
        controls_.oscillators.texts.clear();
        for (int32_t value : oscillatorValues_)
            controls_.oscillators.texts.push_back(FrequencyText(value));
        const auto at =
            std::find(oscillatorValues_.begin(), oscillatorValues_.end(), record_.oscillatorHz);
        controls_.oscillators.selected =
            at == oscillatorValues_.end() ? -1 : int(at - oscillatorValues_.begin());
        return;
    }
    // A fixed frequency: shown, not chosen.
    const bool unlockedEmpty = controls_.oscillators.enabled;
    controls_.oscillators.texts.clear();
    controls_.oscillators.selected = -1;
    if (!unlockedEmpty && record_.oscillatorHz > 0) {
        controls_.oscillators.texts = {FrequencyText(record_.oscillatorHz)};
        controls_.oscillators.selected = 0;
    }
}

void SetupDialogState::ListSpeeds(const ValueList& entries, int32_t low, int32_t high,
                                  int32_t value, bool takeFirst, int32_t& field) {
    speedEntries_.clear();
    for (const auto& entry : entries) {
        if (entry.second >= low && entry.second <= high) speedEntries_.push_back(entry);
    }
    controls_.speeds = ChoiceList{};
    controls_.speeds.enabled = true;
    for (const auto& entry : speedEntries_) controls_.speeds.texts.push_back(entry.first);
    if (speedEntries_.empty()) return;
    auto at = std::find_if(speedEntries_.begin(), speedEntries_.end(),
                           [value](const auto& entry) { return entry.second == value; });
    if (takeFirst || at == speedEntries_.end()) at = speedEntries_.begin();
    controls_.speeds.selected = int(at - speedEntries_.begin());
    if (takeFirst) field = at->second;
}

void SetupDialogState::FillSpeedsFresh() {
    const bool serialKind = interface_.kind == 1 || interface_.kind == 2;
    speedIsBaud_ = !serialKind;
    if (serialKind) {
        ListSpeeds(SerialClockEntries(), SerialClockLimit(header_.minSerialClockHz),
                   SerialClockLimit(header_.maxSerialClockHz), 0, true, record_.serialClockHz);
        record_.baudRate = header_.defaultBaud;
    } else {
        ListSpeeds(BaudEntries(), header_.minBaud, header_.maxBaud, 0, true, record_.baudRate);
        record_.serialClockHz = header_.defaultSerialClockHz;
    }
}

void SetupDialogState::FillFromParameters(std::span<const uint8_t> parameterImage) {
    Clear(false);
    LoadParameterImage(parameterImage);
    BuildDeviceList();
    ChooseDevice(deviceMap_.empty() ? -1 : 0);
    BuildInterfaceList();
    record_.multiplierCode = prm::DefaultMultiplierCode(header_);
    ShowMultiplier();

    if (rule_->speed == SpeedRule::kByInterfaceKind) {
        const bool fixed = (interface_.flags & prm::kFixedOscillatorFlag) != 0;
        record_.oscillatorHz = fixed ? interface_.fixedOscillatorHz : header_.defaultOscillatorHz;
        FillSpeedsFresh();
    } else if (rule_->speed == SpeedRule::kFamily2) {
        record_.oscillatorHz = header_.defaultOscillatorHz;
        const auto& pair = Family2Speeds()[header_.defaultBaud == 86400 ? 0 : 1];
        controls_.speeds = ChoiceList{{pair.text}, 0, true};
        record_.baudRate = pair.baudRate;
        record_.serialClockHz = record_.oscillatorHz;
    } else {
        const auto first = prm::ReadInterfaceRecord(parameterImage_, 0);
        record_.oscillatorHz = first ? first->fixedOscillatorHz : 0;
        speedIsBaud_ = true;
        ListSpeeds(Family3SpeedEntries(), 0, std::numeric_limits<int32_t>::max(), 0, true,
                   record_.baudRate);
    }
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
        record_.security = {(bits & 0x01) != 0, (bits & 0x02) != 0, (bits & 0x04) != 0,
                            (bits & 0x08) != 0, (bits & 0x10) != 0};
    }
    record_.resetVectorText = rule_->showsResetVector ? "0" : "";
    ApplyFamilyRule();
}

bool SetupDialogState::FillFromSetting(std::span<const uint8_t> parameterImage,
                                       qel::setup::SettingImageSpan settingImage,
                                       const qel::setup::SetupMessenger& messenger) {
    const auto converted =
        qel::setup::ConvertEarlierLayout(settingImage, parameterImage, messenger);
    if (converted.outcome == qel::setup::EarlierLayoutOutcome::kRefused) return false;

    Clear(false);
    const ImageReader image{std::span<const uint8_t>(settingImage)};
    auto u8 = [&](size_t at) { return image.u8(at).value_or(0); };
    auto le16 = [&](size_t at) { return int16_t(image.le16(at).value_or(0)); };
    auto le32 = [&](size_t at) { return int32_t(image.le32(at).value_or(0)); };

    LoadParameterImage(parameterImage);
    SetSettingFileName(image.text(set::kSettingFileName, set::kSettingFileNameSize).value_or(""));
    controls_.parameterFileName =
        image.text(set::kParameterHeader + 14, prm::kFileNameSize).value_or("");
    BuildDeviceList();
    const auto at = std::find(deviceMap_.begin(), deviceMap_.end(), u8(set::kDeviceIndex));
    ChooseDevice(deviceMap_.empty()       ? -1
                 : at == deviceMap_.end() ? 0
                                          : int(at - deviceMap_.begin()));
    BuildInterfaceList();

    record_.oscillatorHz = le32(set::kOscillator);
    record_.clockSource =
        u8(set::kClockSource) == 0 ? ClockSource::kOnTarget : ClockSource::kFromList;
    controls_.onTargetChecked = record_.clockSource == ClockSource::kOnTarget;
    if (controls_.onTargetChecked) controls_.frequencyText = std::to_string(record_.oscillatorHz);
    record_.serialClockHz = le32(set::kSerialClock);
    record_.baudRate = le32(set::kBaudRate);

    const uint8_t family = u8(set::kFamily);
    const uint8_t security = u8(set::kSecurity);
    if (family == prm::kFamily2) {
        const auto& pairs = Family2Speeds();
        const auto pair = std::find_if(pairs.begin(), pairs.end(), [&](const Family2Speed& p) {
            return p.oscillatorHz == record_.oscillatorHz;
        });
        controls_.speeds = ChoiceList{};
        controls_.speeds.enabled = true;
        if (pair != pairs.end()) controls_.speeds = ChoiceList{{pair->text}, 0, true};
        record_.security = qel::setup::SecurityChecksFromByte(family, security);
    } else if (family == prm::kFamily3) {
        speedIsBaud_ = true;
        int32_t unused = 0;
        const int32_t shown =
            record_.baudRate == 100000 || record_.baudRate == 200000 ? record_.baudRate : 300000;
        ListSpeeds(Family3SpeedEntries(), 0, std::numeric_limits<int32_t>::max(), shown, false,
                   unused);
        record_.security = qel::setup::SecurityChecksFromByte(family, security & 0x17);
    } else {
        const uint8_t kind = u8(set::kInterfaceKind);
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

    record_.multiplierCode = u8(set::kMultiplierCode);
    ShowMultiplier();
    record_.blockAddressDisplay = u8(set::kBlockAddressDisplay) != 0;
    ChooseOperationMode(u8(set::kOperationMode) == 1 ? OperationMode::kBlock
                                                     : OperationMode::kChip);
    record_.startBlock = le16(set::kStartBlock);
    record_.endBlock = le16(set::kEndBlock);
    record_.bootBlockEnd = u8(set::kBootBlockEnd);
    record_.fsBlockStart = le16(set::kFsBlockStart);
    record_.fsBlockEnd = le16(set::kFsBlockEnd);
    record_.protectionAddressDisplay = u8(set::kProtectionAddressDisplay) != 0;
    BuildProtectionLists();
    record_.bootBlockEnd = u8(set::kBootBlockEnd);
    record_.commandOptions = qel::setup::CommandOptionsFromByte(u8(set::kCommandOptions));

    if (variant_ == qel::setup::WriterVariant::kSingle) {
        const uint8_t supply = u8(set::kSupplyVoltage);
        record_.supplyVoltage = supply == 0x50   ? qel::setup::SupplyVoltage::k5V
                                : supply == 0x33 ? qel::setup::SupplyVoltage::k3V3
                                                 : qel::setup::SupplyVoltage::kTarget;
        record_.logRecording = u8(set::kLogRecording) != 0;
        const uint8_t button = u8(set::kButtonOperation);
        record_.buttonOperation = button <= 4 ? qel::setup::ButtonOperation(button)
                                              : qel::setup::ButtonOperation::kNothing;
        controls_.extensionTimeText = std::to_string(uint32_t(le32(set::kExtensionTime)) / 1000);
        controls_.extensionWaitTimeText =
            std::to_string(uint32_t(le32(set::kExtensionWaitTime)) / 1000);
    }
    ApplyFamilyRule();
    // Wherever the operator may type a reset vector, the stored one is shown: an empty edit
    // would store 0 on OK and lose it.
    if (controls_.resetVectorEnabled) {
        record_.resetVectorText = Format("%02X%02X%02X", u8(set::kResetVector + 2),
                                         u8(set::kResetVector + 1), u8(set::kResetVector));
    }
    SelectPositions();
    return true;
}

void SetupDialogState::SetSettingFileName(std::string name) {
    controls_.settingFileName = name;
    record_.settingFileName = std::move(name);
}

void SetupDialogState::SetParameterFileName(std::string name) {
    controls_.parameterFileName = std::move(name);
}

void SetupDialogState::ChooseDevice(int position) {
    blockEnds_.clear();
    signature_ = {};
    controls_.devices.selected = -1;
    if (position >= 0 && position < int(deviceMap_.size())) {
        controls_.devices.selected = position;
        record_.deviceIndex = deviceMap_[size_t(position)];
        const auto device = prm::ReadDeviceRecord(parameterImage_, record_.deviceIndex);
        if (device) {
            std::copy_n(device->identification.begin() + 1, 3, signature_.begin());
            const ImageReader reader(parameterImage_);
            for (int i = 0; i < device->blockCount && device->firstBlockIndex >= 0; ++i) {
                const size_t entry = size_t(device->firstBlockIndex) + size_t(i);
                if (entry >= prm::kBlockTableEntries) break;
                const auto end = reader.le32(prm::kBlockTable + 4 * entry);
                if (!end) break;
                blockEnds_.push_back(*end);
            }
        }
    }
    record_.startBlock = 0;
    record_.fsBlockStart = 0;
    record_.endBlock = int16_t(LastBlock());
    record_.fsBlockEnd = int16_t(LastBlock());
    if (record_.operationMode == OperationMode::kBlock) BuildBlockLists();
    if (rule_) {
        BuildProtectionLists();
        ApplyFamilyRule();
    }
    SelectPositions();
}

void SetupDialogState::ChooseOscillator(int position) {
    if (position < 0) return;
    if (header_.family == prm::kFamily2) {
        if (position >= int(Family2Speeds().size())) return;
        const Family2Speed& pair = Family2Speeds()[size_t(position)];
        record_.oscillatorHz = pair.oscillatorHz;
        record_.baudRate = pair.baudRate;
        record_.serialClockHz = pair.oscillatorHz;
        controls_.speeds = ChoiceList{{pair.text}, 0, true};
        return;
    }
    if (position >= int(oscillatorValues_.size())) return;
    record_.oscillatorHz = oscillatorValues_[size_t(position)];
    controls_.oscillators.selected = position;
}

void SetupDialogState::SetOnTarget(bool checked) {
    controls_.onTargetChecked = checked;
    if (checked) {
        record_.clockSource = ClockSource::kOnTarget;
        controls_.frequencyEnabled = true;
        if (controls_.frequencyText.empty() && record_.oscillatorHz > 0) {
            controls_.frequencyText = std::to_string(record_.oscillatorHz);
        }
        ShowOscillator();
        return;
    }
    record_.clockSource = ClockSource::kFromList;
    controls_.frequencyEnabled = false;
    controls_.oscillators.enabled = true;
    oscillatorValues_.clear();
    const int32_t low = RoundedOscillatorEntry(header_.minOscillatorHz);
    const int32_t high = RoundedOscillatorEntry(header_.maxOscillatorHz);
    for (const auto& [text, value] : OscillatorEntries()) {
        if (value >= low && value <= high) oscillatorValues_.push_back(value);
    }
    if (!oscillatorValues_.empty()) record_.oscillatorHz = oscillatorValues_.front();
    ShowOscillator();
}

void SetupDialogState::SetFrequencyText(std::string text) {
    controls_.frequencyText = std::move(text);
}

void SetupDialogState::ChooseSpeed(int position) {
    if (position < 0 || position >= int(controls_.speeds.texts.size())) return;
    controls_.speeds.selected = position;
    if (position >= int(speedEntries_.size())) return;  // family 2: the entry follows the clock
    const int32_t value = speedEntries_[size_t(position)].second;
    (speedIsBaud_ ? record_.baudRate : record_.serialClockHz) = value;
}

void SetupDialogState::ChooseOperationMode(OperationMode mode) {
    record_.operationMode = mode;
    controls_.modeEnabled = true;
    if (mode == OperationMode::kChip) {
        controls_.startBlocks = ChoiceList{};
        controls_.endBlocks = ChoiceList{};
        controls_.blockShowAddressEnabled = false;
        record_.endBlock = int16_t(LastBlock());
        return;
    }
    BuildBlockLists();
    SelectPositions();
}

void SetupDialogState::BuildBlockLists() {
    controls_.blockShowAddressEnabled = true;
    controls_.startBlocks.enabled = true;
    controls_.endBlocks.enabled = true;
    if (record_.blockAddressDisplay) {
        controls_.startBlocks.texts = AddressTexts(true);
        controls_.endBlocks.texts = AddressTexts(false);
    } else {
        controls_.startBlocks.texts = NumberTexts("%03d");
        controls_.endBlocks.texts = NumberTexts("%03d");
    }
}

std::vector<std::string> SetupDialogState::AddressTexts(bool starts) const {
    std::vector<std::string> texts;
    for (size_t i = 0; i < blockEnds_.size(); ++i) {
        const uint32_t address = starts ? (i == 0 ? 0 : blockEnds_[i - 1] + 1) : blockEnds_[i];
        texts.push_back(Format("%06X", unsigned(address)));
    }
    return texts;
}

std::vector<std::string> SetupDialogState::NumberTexts(const char* format) const {
    std::vector<std::string> texts;
    for (int i = 0; i < BlockCount(); ++i) texts.push_back(Format(format, i));
    return texts;
}

void SetupDialogState::SetBlockShowAddress(bool checked) {
    record_.blockAddressDisplay = checked;
    if (record_.operationMode == OperationMode::kBlock) BuildBlockLists();
    SelectPositions();
}

void SetupDialogState::ChooseStartBlock(int position) {
    if (position < 0 || position >= BlockCount()) return;
    record_.startBlock = int16_t(position);
    SelectPositions();
}

void SetupDialogState::ChooseEndBlock(int position) {
    if (position < 0 || position >= BlockCount()) return;
    record_.endBlock = int16_t(position);
    SelectPositions();
}

void SetupDialogState::SetOption(OptionBox box, bool checked) {
    bool qel::setup::CommandOptions::*const boxes[] = {
        &qel::setup::CommandOptions::blankCheckBeforeErase,
        &qel::setup::CommandOptions::readVerifyAfterProgram,
        &qel::setup::CommandOptions::securityFlagAfterProgram,
        &qel::setup::CommandOptions::checksumAfterProgram};
    record_.commandOptions.*boxes[size_t(box)] = checked;
}

bool SetupDialogState::SetSecurity(SecurityBox box, bool checked) {
    bool qel::setup::SecurityChecks::*const boxes[] = {
        &qel::setup::SecurityChecks::chipEraseDisabled,
        &qel::setup::SecurityChecks::blockEraseDisabled,
        &qel::setup::SecurityChecks::programDisabled, &qel::setup::SecurityChecks::readDisabled,
        &qel::setup::SecurityChecks::bootBlockReprogrammingDisabled};
    record_.security.*boxes[size_t(box)] = checked;
    return checked && (box == SecurityBox::kChipErase || box == SecurityBox::kBootBlock);
}

void SetupDialogState::SetResetVectorText(std::string text) {
    record_.resetVectorText = std::move(text);
}

void SetupDialogState::SetProtectionShowAddress(bool checked) {
    record_.protectionAddressDisplay = checked;
    const uint8_t boot = record_.bootBlockEnd;
    BuildProtectionLists();
    record_.bootBlockEnd = boot;  // only the texts change
    SelectPositions();
}

void SetupDialogState::BuildProtectionLists() {
    controls_.bootBlockEnds = ChoiceList{};
    controls_.fsStarts = ChoiceList{};
    controls_.fsEnds = ChoiceList{};
    controls_.protectionShowAddressEnabled = false;
    const bool addresses = record_.protectionAddressDisplay;
    if (rule_->protection == ProtectionRule::kBootBlock) {
        controls_.bootBlockEnds.texts = addresses ? AddressTexts(false) : NumberTexts("%d");
        controls_.bootBlockEnds.enabled = true;
        controls_.protectionShowAddressEnabled = true;
    } else if (rule_->protection == ProtectionRule::kFsBlocks) {
        controls_.fsStarts.texts = addresses ? AddressTexts(true) : NumberTexts("%03d");
        controls_.fsEnds.texts = addresses ? AddressTexts(false) : NumberTexts("%03d");
        controls_.fsStarts.enabled = true;
        controls_.fsEnds.enabled = true;
        controls_.protectionShowAddressEnabled = true;
        record_.bootBlockEnd = 1;
    }
    if (record_.bootBlockEnd >= BlockCount() && BlockCount() > 0) {
        record_.bootBlockEnd = uint8_t(BlockCount() - 1);
    }
}

void SetupDialogState::ChooseBootBlockEnd(int position) {
    if (position < 0 || position >= BlockCount()) return;
    record_.bootBlockEnd = uint8_t(position);
    SelectPositions();
}

void SetupDialogState::ChooseFsStart(int position) {
    if (position < 0 || position >= BlockCount()) return;
    record_.fsBlockStart = int16_t(position);
    if (record_.fsBlockStart > record_.fsBlockEnd) record_.fsBlockEnd = record_.fsBlockStart;
    SelectPositions();
}

void SetupDialogState::ChooseFsEnd(int position) {
    if (position < 0 || position >= BlockCount()) return;
    record_.fsBlockEnd = int16_t(std::max(position, int(record_.fsBlockStart)));
    SelectPositions();
}

void SetupDialogState::SetSupplyVoltage(qel::setup::SupplyVoltage voltage) {
    record_.supplyVoltage = voltage;
}

void SetupDialogState::SetButtonOperation(qel::setup::ButtonOperation operation) {
    record_.buttonOperation = operation;
}

void SetupDialogState::SetLogRecording(bool on) {
    record_.logRecording = on;
}

void SetupDialogState::SetExtensionTimeText(std::string text) {
    controls_.extensionTimeText = std::move(text);
}

void SetupDialogState::SetExtensionWaitTimeText(std::string text) {
    controls_.extensionWaitTimeText = std::move(text);
}

void SetupDialogState::ApplyFamilyRule() {
    const FamilyRule& rule = *rule_;
    bool read = rule.readDisabled;
    if (rule.readNeedsCapability) {
        read = read && header_.readProtection != 0 && !ReadProtectionExempt(signature_.data());
    }
    controls_.securityEnabled = {true, true, true, read, rule.bootBlock};
    controls_.optionEnabled = {true, rule.readVerify, true, true};
    controls_.resetVectorEnabled = rule.resetVector;
}

void SetupDialogState::SelectPositions() {
    auto select = [](ChoiceList& list, int position) {
        list.selected = position >= 0 && position < int(list.texts.size()) ? position : -1;
    };
    select(controls_.startBlocks, record_.startBlock);
    select(controls_.endBlocks, record_.endBlock);
    select(controls_.bootBlockEnds, record_.bootBlockEnd);
    select(controls_.fsStarts, record_.fsBlockStart);
    select(controls_.fsEnds, record_.fsBlockEnd);
}

qel::setup::SetupRecord SetupDialogState::Record() const {
    qel::setup::SetupRecord record = record_;
    if (variant_ == qel::setup::WriterVariant::kSingle) {
        record.extensionTimeUs = DecimalOrRefused(controls_.extensionTimeText);
        record.extensionWaitTimeUs = DecimalOrRefused(controls_.extensionWaitTimeText);
    }
    return record;
}

}  // namespace qelshell
