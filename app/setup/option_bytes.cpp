/*
 * Maps the CommandOptions and SecurityChecks boxes to and from their setting-image bytes through
 * tables of member pointers. The options byte sets one bit for each checked box. The security byte
 * starts from a per-family value. For each rule of that family whose sub-kind gate is open for the
 * writer variant, it clears the rule's bits when checked (families 1 and 3) or sets them when
 * unchecked (family 2). Reading back skips the gates and checks a box when all its bits are zero.
 */
#include "setup/option_bytes.h"

#include <algorithm>
#include <iterator>

namespace qel::setup {
namespace {

struct OptionBit {
    bool CommandOptions::*box;
    uint8_t bit;
};

// Both directions read this one table, so its bits fix the stored layout.
constexpr OptionBit kOptionBits[] = {
    {&CommandOptions::blankCheckBeforeErase, 0x01},
    {&CommandOptions::readVerifyAfterProgram, 0x02},
    {&CommandOptions::securityFlagAfterProgram, 0x04},
    {&CommandOptions::checksumAfterProgram, 0x08},
};

struct FamilySecurity {
    uint8_t family;
    uint8_t start;
    bool checkedClears;  // true: a checked box clears its bits; false: an unchecked box sets them
};

// Family 2 starts with only bits 6 and 7 set, and each unchecked box sets its pair; families 1 and
// 3 start at 0xFF, and checked boxes clear bits.
constexpr FamilySecurity kFamilySecurity[] = {
    {1, 0xFF, true}, {2, 0xC0, false}, {3, 0xFF, true},  // bit 3 is never cleared
};

// Which sub-kinds of family 1 offer a flag.
enum class SubKindGate : uint8_t { kAll, kReadDisable, kBootBlock };

struct SecurityRule {
    uint8_t family;
    bool SecurityChecks::*box;
    uint8_t bits;
    SubKindGate gate;
};

constexpr SecurityRule kSecurityRules[] = {
    {1, &SecurityChecks::chipEraseDisabled, 0x01, SubKindGate::kAll},
    {1, &SecurityChecks::blockEraseDisabled, 0x02, SubKindGate::kAll},
    {1, &SecurityChecks::programDisabled, 0x04, SubKindGate::kAll},
    {1, &SecurityChecks::readDisabled, 0x08, SubKindGate::kReadDisable},
    {1, &SecurityChecks::bootBlockReprogrammingDisabled, 0x10, SubKindGate::kBootBlock},
    {2, &SecurityChecks::blockEraseDisabled, 0x03, SubKindGate::kAll},
    {2, &SecurityChecks::chipEraseDisabled, 0x0C, SubKindGate::kAll},
    {2, &SecurityChecks::programDisabled, 0x30, SubKindGate::kAll},
    {3, &SecurityChecks::chipEraseDisabled, 0x01, SubKindGate::kAll},
    {3, &SecurityChecks::blockEraseDisabled, 0x02, SubKindGate::kAll},
    {3, &SecurityChecks::programDisabled, 0x04, SubKindGate::kAll},
    {3, &SecurityChecks::bootBlockReprogrammingDisabled, 0x10, SubKindGate::kAll},
};

struct GateRow {
    SubKindGate gate;
    uint8_t subKind;
    bool singleWriterOnly;
};

// Sub-kind 20 opens a gate only for the single writer; for sub-kinds not listed, the gated family
// 1 flags never enter the byte.
constexpr GateRow kGateRows[] = {
    {SubKindGate::kReadDisable, 2, false}, {SubKindGate::kReadDisable, 3, false},
    {SubKindGate::kReadDisable, 4, false}, {SubKindGate::kReadDisable, 18, false},
    {SubKindGate::kReadDisable, 20, true}, {SubKindGate::kBootBlock, 2, false},
    {SubKindGate::kBootBlock, 4, false},   {SubKindGate::kBootBlock, 20, true},
};

bool GateOpen(SubKindGate gate, uint8_t subKind, WriterVariant variant) {
    // kAll rules pass for every sub-kind and variant.
    if (gate == SubKindGate::kAll) return true;
    return std::any_of(std::begin(kGateRows), std::end(kGateRows), [&](const GateRow& row) {
        return row.gate == gate && row.subKind == subKind &&
               (!row.singleWriterOnly || variant == WriterVariant::kSingle);
    });
}

const FamilySecurity* SecurityOf(uint8_t family) {
    auto it = std::find_if(std::begin(kFamilySecurity), std::end(kFamilySecurity),
                           [family](const FamilySecurity& f) { return f.family == family; });
    // nullptr for a family absent from kFamilySecurity.
    return it != std::end(kFamilySecurity) ? &*it : nullptr;
}

}  // namespace

uint8_t CommandOptionsByte(const CommandOptions& options) {
    uint8_t byte = 0;
    for (const OptionBit& option : kOptionBits) {
        if (options.*option.box) byte |= option.bit;
    }
    return byte;
}

CommandOptions CommandOptionsFromByte(uint8_t byte) {
    CommandOptions options;
    // Bits 4 to 7 of the byte are ignored.
    for (const OptionBit& option : kOptionBits) options.*option.box = (byte & option.bit) != 0;
    return options;
}

uint8_t SecurityByte(uint8_t deviceFamily, uint8_t subKind, WriterVariant variant,
                     const SecurityChecks& checks) {
    const FamilySecurity* family = SecurityOf(deviceFamily);
    // 0xFF requests no protection for an unknown family.
    if (!family) return 0xFF;
    uint8_t byte = family->start;
    for (const SecurityRule& rule : kSecurityRules) {
        // A closed gate leaves the rule's bits at the start value. For example, family 1 with chip
        // erase and program checked gives 0xFF & ~0x01 & ~0x04 = 0xFA, and family 2 with only chip
        // erase checked gives 0xC0 | 0x03 | 0x30 = 0xF3.
        if (rule.family != deviceFamily || !GateOpen(rule.gate, subKind, variant)) continue;
        const bool checked = checks.*rule.box;
        if (family->checkedClears && checked) byte &= uint8_t(~rule.bits);
        if (!family->checkedClears && !checked) byte |= rule.bits;
    }
    return byte;
}

SecurityChecks SecurityChecksFromByte(uint8_t deviceFamily, uint8_t byte) {
    SecurityChecks checks;
    for (const SecurityRule& rule : kSecurityRules) {
        // Gates are not consulted here; family 2 reads a box as checked only when both bits of its
        // pair are 0, so 0xF3 restores chip erase alone.
        if (rule.family == deviceFamily) checks.*rule.box = (byte & rule.bits) == 0;
    }
    return checks;
}

}  // namespace qel::setup
