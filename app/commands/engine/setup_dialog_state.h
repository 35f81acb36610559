// The setup dialog without its widgets: the operator's set-up (a SetupRecord) and what each
// control shows (list texts, selections, enabled flags). The widgets call one method per
// operator action and then show Controls() again; the tests do the same without a screen.
// The rules of the setting image itself stay in the set-up model (app/setup).
//
// The code is split by purpose: setup_dialog_load.cpp fills the state from the images,
// setup_dialog_clock.cpp keeps the clock and speed controls, setup_dialog_blocks.cpp the device
// and block controls; setup_dialog_state.cpp the plain settings, the boxes the family rule
// enables and the resulting record.
#pragma once

#include <setup/earlier_layout.h>
#include <setup/image_bytes.h>
#include <setup/parameter_image.h>
#include <setup/setup_messages.h>
#include <setup/setup_record.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "setup_dialog_rules.h"

namespace qelshell {

struct ChoiceList {
    std::vector<std::string> texts;
    int selected = -1;  // -1: nothing selected
    bool enabled = false;
};

enum class SecurityBox : uint8_t { kChipErase, kBlockErase, kProgram, kRead, kBootBlock };
enum class OptionBox : uint8_t { kBlankCheck, kReadVerify, kSecurityFlag, kChecksum };

struct SetupControls {
    std::string settingFileName;
    std::string parameterFileName;
    bool settingFileNameEnabled = true;
    bool selectEnabled = true;

    ChoiceList devices;
    ChoiceList oscillators;
    bool onTargetChecked = false;
    bool onTargetEnabled = false;
    std::string frequencyText;
    bool frequencyEnabled = false;
    ChoiceList multipliers;
    ChoiceList interfaces;
    ChoiceList speeds;

    bool modeEnabled = false;  // the "Chip" / "Block" buttons
    ChoiceList startBlocks;
    ChoiceList endBlocks;
    bool blockShowAddressEnabled = false;

    std::array<bool, 4> optionEnabled{};    // by OptionBox
    std::array<bool, 5> securityEnabled{};  // by SecurityBox
    std::string resetVectorText;
    bool resetVectorEnabled = false;

    ChoiceList bootBlockEnds;
    ChoiceList fsStarts;
    ChoiceList fsEnds;
    bool protectionShowAddressEnabled = false;

    // Single writer.
    std::string extensionTimeText;
    std::string extensionWaitTimeText;
    bool singleControlsEnabled = false;

    bool okEnabled = false;
    bool cancelEnabled = true;
};

class SetupDialogState {
  public:
    explicit SetupDialogState(qel::setup::WriterVariant variant);

    // All controls empty; with `waitForSelection` everything but the setting file name,
    // "ｾﾚｸﾄ" and Cancel is disabled until a stored setting is fetched.
    void Clear(bool waitForSelection);

    // A fresh setting from the parameter image alone.
    void FillFromParameters(std::span<const uint8_t> parameterImage);
    // An existing setting. A setting of the earlier layout is converted in place first; false
    // (with the message shown) when it names a device the parameter image does not have.
    bool FillFromSetting(std::span<const uint8_t> parameterImage,
                         qel::setup::SettingImageSpan settingImage,
                         const qel::setup::SetupMessenger& messenger);

    void SetSettingFileName(std::string name);
    void SetParameterFileName(std::string name);
    void ChooseDevice(int position);
    void ChooseOscillator(int position);
    void SetOnTarget(bool checked);
    void SetFrequencyText(std::string text);
    void ChooseSpeed(int position);
    void ChooseOperationMode(qel::setup::OperationMode mode);
    void SetBlockShowAddress(bool checked);
    void ChooseStartBlock(int position);
    void ChooseEndBlock(int position);
    void SetOption(OptionBox box, bool checked);
    // True when the operator must be warned that the box makes the device unwritable.
    bool SetSecurity(SecurityBox box, bool checked);
    void SetResetVectorText(std::string text);
    void SetProtectionShowAddress(bool checked);
    void ChooseBootBlockEnd(int position);
    void ChooseFsStart(int position);
    void ChooseFsEnd(int position);
    void SetSupplyVoltage(qel::setup::SupplyVoltage voltage);
    void SetButtonOperation(qel::setup::ButtonOperation operation);
    void SetLogRecording(bool on);
    void SetExtensionTimeText(std::string text);
    void SetExtensionWaitTimeText(std::string text);
    // The frequency typed with "On Target", once checked.
    void SetOnTargetFrequency(int32_t hz) { record_.oscillatorHz = hz; }
    void SetOkEnabled(bool on) { controls_.okEnabled = on; }
    void SetCancelEnabled(bool on) { controls_.cancelEnabled = on; }
    void ClearNames();

    const SetupControls& Controls() const { return controls_; }
    // The set-up as BuildSettingImage takes it (the extension times read from their texts).
    qel::setup::SetupRecord Record() const;
    const qel::setup::prm::ParameterHeader& Header() const { return header_; }
    qel::setup::WriterVariant Variant() const { return variant_; }

  private:
    void LoadParameterImage(std::span<const uint8_t> parameterImage);
    void BuildDeviceList();
    void BuildInterfaceList();
    void ShowMultiplier();
    void ShowOscillator();
    void FillSpeedsFresh();
    void ListSpeeds(const ValueList& entries, int32_t low, int32_t high, int32_t value,
                    bool takeFirst, int32_t& field);
    void ApplyFamilyRule();
    void BuildBlockLists();
    void BuildProtectionLists();
    void SelectPositions();
    int BlockCount() const { return int(blockEnds_.size()); }
    int LastBlock() const { return BlockCount() > 0 ? BlockCount() - 1 : 0; }
    std::vector<std::string> AddressTexts(bool starts) const;
    std::vector<std::string> NumberTexts(const char* format) const;

    qel::setup::WriterVariant variant_;
    std::vector<uint8_t> parameterImage_;
    qel::setup::prm::ParameterHeader header_;
    qel::setup::prm::InterfaceRecord interface_;
    uint8_t firstInterfaceFlags_ = 0;
    const FamilyRule* rule_ = nullptr;
    std::vector<uint8_t> deviceMap_;  // list position -> DeviceRecord index
    std::vector<uint32_t> blockEnds_;
    std::array<uint8_t, 3> signature_{};
    ValueList speedEntries_;
    bool speedIsBaud_ = false;
    std::vector<int32_t> oscillatorValues_;
    qel::setup::SetupRecord record_;
    SetupControls controls_;
};

}  // namespace qelshell
