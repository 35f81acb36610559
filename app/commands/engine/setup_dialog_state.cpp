/*
 * Holds the dialog's plain settings and turns them into the final SetupRecord. Clear resets
 * controls and record but carries the two file names over, so a refill keeps what the operator
 * picked. The setters change only record_ or controls_ and leave the enabled flags to
 * ApplyFamilyRule, which reads the rule_, header_ and signature_ set during loading. Record copies
 * record_ and, for the single writer, parses the extension time texts at that moment.
 */
#include "setup_dialog_state.h"

#include <charconv>
#include <limits>

namespace qelshell {
namespace {

// A decimal number as typed; blanks around it are allowed. Anything else, or a value beyond
// int32, reads as the largest int32 so that the range check refuses it.
int32_t DecimalOrRefused(const std::string& text) {
    // Only spaces are trimmed; a tab or other blank stays and makes from_chars stop early, so the
    // text is refused.
    const size_t first = text.find_first_not_of(' ');
    // An empty or all-space text counts as 0, e.g. "" and "   " both give 0.
    if (first == std::string::npos) return 0;
    const size_t last = text.find_last_not_of(' ');
    int32_t value = 0;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    const auto [ptr, error] = std::from_chars(begin, end, value);
    // Trailing junk, overflow and negatives all give INT32_MAX: "  12 " gives 12, "12a" and "-3"
    // give 2147483647.
    if (error != std::errc() || ptr != end || value < 0) return std::numeric_limits<int32_t>::max();
    return value;
}

}  // namespace

SetupDialogState::SetupDialogState(qel::setup::WriterVariant variant) : variant_(variant) {
    // Starting with waitForSelection true leaves OK disabled until a fill enables it.
    Clear(true);
}

void SetupDialogState::Clear(bool waitForSelection) {
    // The names are copied out before controls_ is reset, since the reset would wipe them.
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
    // A fill calls Clear(false), which enables OK and, on the single writer, its own controls.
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

void SetupDialogState::SetSettingFileName(std::string name) {
    controls_.settingFileName = name;
    record_.settingFileName = std::move(name);
}

void SetupDialogState::SetParameterFileName(std::string name) {
    controls_.parameterFileName = std::move(name);
}

void SetupDialogState::SetOption(OptionBox box, bool checked) {
    // The order of this array must follow OptionBox, because the enum value is used as the index.
    bool qel::setup::CommandOptions::*const boxes[] = {
        &qel::setup::CommandOptions::blankCheckBeforeErase,
        &qel::setup::CommandOptions::readVerifyAfterProgram,
        &qel::setup::CommandOptions::securityFlagAfterProgram,
        &qel::setup::CommandOptions::checksumAfterProgram};
    record_.commandOptions.*boxes[size_t(box)] = checked;
}

bool SetupDialogState::SetSecurity(SecurityBox box, bool checked) {
    // The order must follow SecurityBox for the same reason.
    bool qel::setup::SecurityChecks::*const boxes[] = {
        &qel::setup::SecurityChecks::chipEraseDisabled,
        &qel::setup::SecurityChecks::blockEraseDisabled,
        &qel::setup::SecurityChecks::programDisabled, &qel::setup::SecurityChecks::readDisabled,
        &qel::setup::SecurityChecks::bootBlockReprogrammingDisabled};
    record_.security.*boxes[size_t(box)] = checked;
    // Only checking chip erase or boot block asks for the warning; unchecking never does.
    return checked && (box == SecurityBox::kChipErase || box == SecurityBox::kBootBlock);
}

void SetupDialogState::SetResetVectorText(std::string text) {
    record_.resetVectorText = std::move(text);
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
        // With readNeedsCapability, read needs the row's flag, a non-zero readProtection byte in
        // the header and a device signature other than the exempt one.
        read = read && header_.readProtection != 0 && !ReadProtectionExempt(signature_.data());
    }
    // Chip erase, block erase and program are always enabled; only the read and boot block boxes
    // follow the rule.
    controls_.securityEnabled = {true, true, true, read, rule.bootBlock};
    // Only the read-verify option follows the rule; the other three options are always enabled.
    controls_.optionEnabled = {true, rule.readVerify, true, true};
    controls_.resetVectorEnabled = rule.resetVector;
}

qel::setup::SetupRecord SetupDialogState::Record() const {
    qel::setup::SetupRecord record = record_;
    if (variant_ == qel::setup::WriterVariant::kSingle) {
        // Texts the operator left unparsable become INT32_MAX here, for the later range check to
        // refuse.
        record.extensionTimeUs = DecimalOrRefused(controls_.extensionTimeText);
        record.extensionWaitTimeUs = DecimalOrRefused(controls_.extensionWaitTimeText);
    }
    return record;
}

}  // namespace qelshell
