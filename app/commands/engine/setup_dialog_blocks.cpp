// The setup dialog's device and block controls: the device chosen and its blocks, chip or block
// mode with its start and end blocks, and the boot block or flash-shield protection lists, as
// numbers or addresses.
#include <algorithm>

#include "format_text.h"
#include "setup_dialog_state.h"

namespace qelshell {
namespace {

namespace prm = qel::setup::prm;
using qel::setup::ImageReader;
using qel::setup::OperationMode;

}  // namespace

// Clears the block ends, the signature and the device selection first, so an out-of-range position
// leaves no device chosen and no blocks. A valid position goes through deviceMap_ to the record's
// deviceIndex. The ranges, lists and selections below are then reset whether or not the device
// record could be read.
void SetupDialogState::ChooseDevice(int position) {
    blockEnds_.clear();
    signature_ = {};
    controls_.devices.selected = -1;
    if (position >= 0 && position < int(deviceMap_.size())) {
        controls_.devices.selected = position;
        record_.deviceIndex = deviceMap_[size_t(position)];
        const auto device = prm::ReadDeviceRecord(parameterImage_, record_.deviceIndex);
        if (device) {
            // Takes the three identification bytes after the first one.
            std::copy_n(device->identification.begin() + 1, 3, signature_.begin());
            const ImageReader reader(parameterImage_);
            // Stops early when firstBlockIndex is negative, when an entry passes the table's end,
            // or when an entry cannot be read, so blockEnds_ can hold fewer ends than blockCount.
            // Example: firstBlockIndex 10 with i 2 reads entry 12, the little-endian word at
            // kBlockTable + 48.
            for (int i = 0; i < device->blockCount && device->firstBlockIndex >= 0; ++i) {
                const size_t entry = size_t(device->firstBlockIndex) + size_t(i);
                if (entry >= prm::kBlockTableEntries) break;
                const auto end = reader.le32(prm::kBlockTable + 4 * entry);
                if (!end) break;
                blockEnds_.push_back(*end);
            }
        }
    }
    // Each device change resets both ranges to the full span: start and flash-shield start to
    // block 0, end and flash-shield end to LastBlock().
    record_.startBlock = 0;
    record_.fsBlockStart = 0;
    record_.endBlock = int16_t(LastBlock());
    record_.fsBlockEnd = int16_t(LastBlock());
    // Only block mode gets start and end lists; in chip mode they stay as ChooseOperationMode
    // emptied them.
    if (record_.operationMode == OperationMode::kBlock) BuildBlockLists();
    // BuildProtectionLists dereferences rule_, so it and the family rule run only when a rule is
    // set.
    if (rule_) {
        BuildProtectionLists();
        ApplyFamilyRule();
    }
    // Runs last so each selection matches the texts just rebuilt.
    SelectPositions();
}

// Chip mode empties both block lists and disables their address checkbox. It moves only the end
// block, to the last block; the start block keeps its value.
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

// Fills the texts only; callers run SelectPositions afterwards.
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

// Starts follow the previous end. Example: ends {0x0FFF, 0x1FFF} give starts "000000", "001000"
// and ends "000FFF", "001FFF".
std::vector<std::string> SetupDialogState::AddressTexts(bool starts) const {
    std::vector<std::string> texts;
    for (size_t i = 0; i < blockEnds_.size(); ++i) {
        const uint32_t address = starts ? (i == 0 ? 0 : blockEnds_[i - 1] + 1) : blockEnds_[i];
        texts.push_back(Format("%06X", unsigned(address)));
    }
    return texts;
}

// Counts to BlockCount(), not blockEnds_.size(), so number lists can be longer than address lists
// when the block table was cut short.
std::vector<std::string> SetupDialogState::NumberTexts(const char* format) const {
    std::vector<std::string> texts;
    for (int i = 0; i < BlockCount(); ++i) texts.push_back(Format(format, i));
    return texts;
}

// The texts change only in block mode, but the selections are applied again in either mode.
void SetupDialogState::SetBlockShowAddress(bool checked) {
    record_.blockAddressDisplay = checked;
    if (record_.operationMode == OperationMode::kBlock) BuildBlockLists();
    SelectPositions();
}

// Out-of-range positions are ignored. Unlike the flash-shield pair, start and end are not kept in
// order here.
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

// BuildProtectionLists may rewrite bootBlockEnd, to 1 or by clamping, so it is saved and put back.
void SetupDialogState::SetProtectionShowAddress(bool checked) {
    record_.protectionAddressDisplay = checked;
    const uint8_t boot = record_.bootBlockEnd;
    BuildProtectionLists();
    record_.bootBlockEnd = boot;  // only the texts change
    SelectPositions();
}

// Empties all three lists first. A rule other than boot block or flash-shield blocks leaves them
// empty, with their address checkbox disabled.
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
        // The flash-shield rule always sets the boot block end to 1.
        record_.bootBlockEnd = 1;
    }
    // Example: with 4 blocks, a boot block end of 7 becomes 3. With no blocks it is left as it is.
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
    // Drags the end up so that start ≤ end. Example: start 5 with end 3 sets end to 5.
    if (record_.fsBlockStart > record_.fsBlockEnd) record_.fsBlockEnd = record_.fsBlockStart;
    SelectPositions();
}

void SetupDialogState::ChooseFsEnd(int position) {
    if (position < 0 || position >= BlockCount()) return;
    // The end never goes below the start. Example: start 5 with position 2 gives end 5.
    record_.fsBlockEnd = int16_t(std::max(position, int(record_.fsBlockStart)));
    SelectPositions();
}

// A record value beyond a list's texts selects nothing (-1), so the empty lists of chip mode or of
// no rule show no selection.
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

}  // namespace qelshell
