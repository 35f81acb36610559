/*
 * Holds the per-family dialog rules as a constant table and the fixed lists of clock and speed
 * choices. FamilyRuleFor scans the table in order and returns the first matching row, or a
 * fallback row when none matches. Each list accessor builds its list once in a function-local
 * static and returns a reference to it, so callers may keep the reference. RoundedOscillatorEntry
 * and ReadProtectionExempt are small helpers used when the dialog maps image values onto these
 * lists and rules.
 */
#include "setup_dialog_rules.h"

#include <algorithm>
#include <iterator>

namespace qelshell {
namespace {

using OR = OscillatorRule;
using PR = ProtectionRule;
using SR = SpeedRule;

// family, sub-kind, single only | read, boot, vector, verify, capability, shows vector |
// protection, oscillator, speed
constexpr FamilyRule kFamilyRules[] = {
    {1, 1, false, false, false, false, true, false, false, PR::kNone, OR::kLocked,
     SR::kByInterfaceKind},
    {1, 2, false, true, true, false, true, true, false, PR::kNone, OR::kLocked,
     SR::kByInterfaceKind},
    {1, 3, false, true, false, true, true, false, true, PR::kNone, OR::kLocked,
     SR::kByInterfaceKind},
    {1, 4, false, true, true, false, true, true, false, PR::kBootBlock, OR::kLocked,
     SR::kByInterfaceKind},
    {1, 18, false, true, true, true, true, false, false, PR::kBootBlock, OR::kLocked,
     SR::kByInterfaceKind},
    {1, 20, true, true, true, true, true, true, false, PR::kNone, OR::kLocked,
     SR::kByInterfaceKind},
    {1, 0, false, true, true, true, true, false, false, PR::kNone, OR::kLocked,
     SR::kByInterfaceKind},
    {2, 0, false, false, false, false, false, false, false, PR::kNone, OR::kLocked, SR::kFamily2},
    {3, 1, false, false, true, false, true, false, false, PR::kFsBlocks, OR::kInterfaceFlag,
     SR::kFamily3},
    {3, 0, false, true, true, true, true, false, false, PR::kNone, OR::kInterfaceFlag,
     SR::kFamily3},
};

// Returned for any family not in the table; it enables reading, boot block, reset vector and read
// verify, with no capability check and no protection lists.
constexpr FamilyRule kUnknownFamily = {0,     0,         false,       true,
                                       true,  true,      true,        false,
                                       false, PR::kNone, OR::kLocked, SR::kByInterfaceKind};

}  // namespace

// The returned reference points into static storage, so SetupDialogState can keep it as rule_ for
// as long as it likes.
const FamilyRule& FamilyRuleFor(uint8_t family, uint8_t subKind,
                                qel::setup::WriterVariant variant) {
    auto matches = [&](const FamilyRule& row) {
        if (row.family != family) return false;
        // A single-writer-only row is skipped for other variants, so the search goes on: family 1
        // sub-kind 20 on another writer falls through to the {1, 0} row.
        if (row.singleWriterOnly && variant != qel::setup::WriterVariant::kSingle) return false;
        // Sub-kind 0 matches any sub-kind, so each family's 0 row must come after its specific
        // rows or it would hide them.
        return row.subKind == 0 || row.subKind == subKind;
    };
    auto it = std::find_if(std::begin(kFamilyRules), std::end(kFamilyRules), matches);
    return it != std::end(kFamilyRules) ? *it : kUnknownFamily;
}

const ValueList& OscillatorEntries() {
    static const ValueList list = {
        {"1 MHz", 1000000}, {"2 MHz", 2000000}, {"4 MHz", 4000000},
        {"6 MHz", 6000000}, {"8 MHz", 8000000},
    };
    return list;
}

const ValueList& SerialClockEntries() {
    static const ValueList list = {
        {"8 MHz", 8000000},  {"4 MHz", 4000000},  {"2 MHz", 2000000},  {"1 MHz", 1000000},
        {"500 KHz", 500000}, {"250 KHz", 250000}, {"125 KHz", 125000}, {"80 KHz", 80000},
        {"40 KHz", 40000},   {"4 KHz", 4000},
    };
    return list;
}

const ValueList& BaudEntries() {
    static const ValueList list = [] {
        ValueList entries;
        // Each entry's text is the number followed by " Baud", e.g. 9600 becomes "9600 Baud",
        // fastest first.
        for (int32_t baud : {153600, 115200, 76800, 38400, 31250, 19200, 9600}) {
            entries.emplace_back(std::to_string(baud) + " Baud", baud);
        }
        return entries;
    }();
    return list;
}

const ValueList& Family3SpeedEntries() {
    static const ValueList list = {
        {"300K Baud", 300000}, {"200K Baud", 200000}, {"100K Baud", 100000}};
    return list;
}

const std::vector<Family2Speed>& Family2Speeds() {
    static const std::vector<Family2Speed> list = {{6000000, 86400, "86400 Baud"},
                                                   {8000000, 115200, "115200 Baud"}};
    return list;
}

// Example: 5000000 Hz keeps 4 MHz as the last entry it reaches or passes; 500000 Hz passes none
// and gets the first entry, 1 MHz.
int32_t RoundedOscillatorEntry(int32_t hz) {
    // Rounded down to the list; anything at or above 8 MHz is the top entry.
    int32_t rounded = OscillatorEntries().front().second;
    // The loop relies on the list being in ascending order; the last entry at or below hz wins.
    for (const auto& [text, value] : OscillatorEntries()) {
        if (hz >= value) rounded = value;
    }
    return rounded;
}

// The caller must pass at least three readable bytes.
bool ReadProtectionExempt(const uint8_t signature[3]) {
    return signature[0] == 0x7F && signature[1] == 0x04 && signature[2] == 0x7C;
}

}  // namespace qelshell
