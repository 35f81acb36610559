// The setup dialog's clock and speed controls: the oscillator list or the frequency typed with
// "On Target", the multiplier shown, and the serial clocks or baud rates offered.
#include <algorithm>

#include "format_text.h"
#include "setup_dialog_state.h"

namespace qelshell {
namespace {

namespace prm = qel::setup::prm;
using qel::setup::ClockSource;

// Whole megahertz only: 8000000 gives "8 MHz", while 7372800 gives "7372800 Hz". Zero and negative
// values take the Hz form.
std::string FrequencyText(int32_t hz) {
    if (hz > 0 && hz % 1000000 == 0) return Format("%d MHz", int(hz / 1000000));
    return Format("%d Hz", int(hz));
}

}  // namespace

// The multiplier value is derived from the code, and the code is shown as its two nibbles.
// Example: 0x21 shows "2.1". The list is disabled, with its single entry selected.
void SetupDialogState::ShowMultiplier() {
    // The code comes from the parameter image; the list only shows it.
    record_.multiplier = qel::setup::MultiplierFromCode(record_.multiplierCode);
    controls_.multipliers = ChoiceList{
        {Format("%d.%d", record_.multiplierCode >> 4, record_.multiplierCode & 0x0F)}, 0, false};
}

// Three cases. With On Target, a disabled placeholder is shown. With listed values, their texts
// are shown and the current frequency is selected, or -1 if absent. Otherwise a fixed frequency is
// shown as a single entry.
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

// Keeps the entries whose value lies in [low, high], in the same order as the texts, so
// ChooseSpeed can index both. It selects the entry equal to value, else the first. With takeFirst
// it always selects the first and writes its value to field. With no entries in range, nothing is
// selected and field is untouched.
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

void SetupDialogState::ChooseOscillator(int position) {
    if (position < 0) return;
    // Family 2 indexes the paired speed table instead. Oscillator, baud rate and serial clock all
    // come from one pair, and the speed list becomes that pair's single entry.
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

// Checking keeps the current frequency and pre-fills the typed text from it when the text is
// empty. Unchecking rebuilds the oscillator values from the entries within the rounded header
// range and takes the first as the new frequency.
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
    // In family 2 the speed list holds one text that speedEntries_ need not match, so positions
    // beyond it only move the selection.
    if (position >= int(speedEntries_.size())) return;  // family 2: the entry follows the clock
    const int32_t value = speedEntries_[size_t(position)].second;
    (speedIsBaud_ ? record_.baudRate : record_.serialClockHz) = value;
}

}  // namespace qelshell
