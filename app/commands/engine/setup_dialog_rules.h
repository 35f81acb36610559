// What the setup dialog offers per device family and sub-kind, as data: which security boxes,
// the reset vector and "Read verify after Program" are enabled, how the clock and speed
// controls are filled, and which block protection lists exist. The dialog looks its row up;
// no control decides this on its own.
#pragma once

#include <setup/setup_types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qelshell {

enum class OscillatorRule : uint8_t {
    kLocked,         // the frequency comes from the parameter image; no operator choice
    kInterfaceFlag,  // locked when the first interface record fixes the oscillator (flag bit 1)
};

enum class SpeedRule : uint8_t {
    kByInterfaceKind,  // serial clocks for kinds 1 and 2, baud rates for kinds 3 and 4
    kFamily2,          // one entry that follows the oscillator
    kFamily3,          // the three fixed baud rates
};

enum class ProtectionRule : uint8_t { kNone, kBootBlock, kFsBlocks };

struct FamilyRule {
    uint8_t family;
    uint8_t subKind;  // 0: any sub-kind of the family
    bool singleWriterOnly;
    bool readDisabled;
    bool bootBlock;
    bool resetVector;
    bool readVerify;
    // "Read disabled" also needs the parameter image's capability byte and a device other than
    // the one whose signature cannot be read-protected.
    bool readNeedsCapability;
    // A fresh setting shows "0" in the reset vector (an edited one shows its stored address
    // wherever the edit is enabled).
    bool showsResetVector;
    ProtectionRule protection;
    OscillatorRule oscillator;
    SpeedRule speed;
};

// The row for a family and sub-kind (the first that matches); a row that enables everything for
// a family the tables do not know.
const FamilyRule& FamilyRuleFor(uint8_t family, uint8_t subKind, qel::setup::WriterVariant variant);

// Fixed lists of the dialog: (text, value).
using ValueList = std::vector<std::pair<std::string, int32_t>>;
const ValueList& OscillatorEntries();
const ValueList& SerialClockEntries();
const ValueList& BaudEntries();
const ValueList& Family3SpeedEntries();

// The family 2 pair: oscillator 6 MHz talks at 86400 Bd, 8 MHz at 115200 Bd.
struct Family2Speed {
    int32_t oscillatorHz;
    int32_t baudRate;
    const char* text;
};
const std::vector<Family2Speed>& Family2Speeds();

// The oscillator list value an image frequency rounds down to (1, 2, 4, 6 or 8 MHz).
int32_t RoundedOscillatorEntry(int32_t hz);

// The device whose signature bytes cannot carry the read protection.
bool ReadProtectionExempt(const uint8_t signature[3]);

}  // namespace qelshell
