/*
 * Defines at compile time one rule for each of the 99 timing slots. A rule gives the parameter-set
 * entry the slot starts from, its conversion mode and clock, the character-time flag, an optional
 * value added first, and an optional base-clock twin. LoadPmtTable gathers each slot's raw entry.
 * ConvertPmtTable then converts every non-twin slot and afterwards fills each twin, either by
 * copying the converted slot it names or by converting it on the oscillator clock. Two
 * static_asserts keep the table in the shape that this two-pass order relies on.
 */
#include "setup/pmt_table.h"

#include <algorithm>

namespace qel::setup {
namespace {

using M = ConversionMode;
using C = SlotClock;
using A = SlotAddition;

// The helpers fix fields by pattern: a C suffix sets the character-time flag, OTime uses the
// operating clock, BTime the branch clock, and Twin the oscillator clock with a twin index.
constexpr PmtSlotRule Raw(uint8_t e) {
    return {e, M::kRaw, C::kOperating, false, A::kNone, kNoTwin};
}
constexpr PmtSlotRule OTime(uint8_t e) {
    return {e, M::kTime, C::kOperating, false, A::kNone, kNoTwin};
}
constexpr PmtSlotRule OTimeC(uint8_t e) {
    return {e, M::kTime, C::kOperating, true, A::kNone, kNoTwin};
}
constexpr PmtSlotRule Abs(uint8_t e, A addition = A::kNone) {
    return {e, M::kAbsolute, C::kOperating, false, addition, kNoTwin};
}
constexpr PmtSlotRule BTime(uint8_t e, A addition = A::kNone) {
    return {e, M::kTime, C::kBranch, false, addition, kNoTwin};
}
constexpr PmtSlotRule BTimeC(uint8_t e) {
    return {e, M::kTime, C::kBranch, true, A::kNone, kNoTwin};
}
// Twin(5, 5) in slot 91 starts from entry 5 and, with the flag, copies converted slot 5.
constexpr PmtSlotRule Twin(uint8_t e, int8_t twin) {
    return {e, M::kTime, C::kOscillator, false, A::kNone, twin};
}

// One row per slot, five slots a line.
// clang-format off
constexpr std::array<PmtSlotRule, kPmtSlotCount> kRules = {
    OTime(0),    OTime(1),    OTimeC(2),   OTime(3),    OTimeC(4),   //  0..4
    OTime(5),    OTime(6),    OTime(7),    OTimeC(8),   Raw(9),      //  5..9
    OTime(10),   OTimeC(11),  OTime(12),   Raw(13),     Raw(14),     // 10..14
    OTime(15),   OTimeC(16),  OTime(17),   Raw(18),     Raw(19),     // 15..19
    OTime(20),   OTimeC(21),  OTime(22),   Raw(23),     OTime(24),   // 20..24
    OTimeC(25),  OTime(26),   Raw(27),     OTime(28),   Raw(29),     // 25..29
    OTime(30),   OTimeC(31),  OTime(32),   Raw(33),     OTime(34),   // 30..34
    Raw(35),     Raw(36),     OTime(37),   OTimeC(38),  OTime(39),   // 35..39
    Raw(40),     OTime(41),   OTimeC(42),  OTime(43),   Raw(44),     // 40..44
    OTime(45),   Raw(46),     Raw(47),     OTime(48),   OTimeC(49),  // 45..49
    Raw(50),     Raw(51),     Raw(52),     OTime(53),   OTimeC(54),  // 50..54 (50..52: data blocks)
    OTime(55),   Raw(56),     Raw(57),     OTime(58),   OTimeC(59),  // 55..59
    OTime(60),   OTimeC(61),  BTime(62),   BTimeC(63),  Raw(64),     // 60..64
    OTime(65),   OTimeC(66),  OTime(67),   Raw(68),     OTime(69),   // 65..69
    OTimeC(70),  Raw(71),     OTime(72),   OTime(73),   OTimeC(74),  // 70..74
    OTime(75),   Raw(76),     OTime(77),   OTimeC(78),  Raw(79),     // 75..79
    Abs(80, A::kExtensionTimeFamily2),   Abs(81, A::kExtensionTimeFamily13),
    BTime(82, A::kExtensionWaitCycles),  Abs(83),     Abs(84),       // 80..84
    Abs(85),     BTime(86),   BTime(87),   Raw(88),     BTime(89),   // 85..89
    Abs(90),     Twin(5, 5),  Twin(6, 6),  Twin(7, 7),  Twin(8, 8),  // 90..94
    Twin(77, 77), Twin(78, 78), OTime(91), Twin(91, 97),             // 95..98
};
// clang-format on

// A twin copies a slot converted in the first pass, so it must not be a twin itself.
constexpr bool TwinsPointAtConvertedSlots() {
    for (const PmtSlotRule& rule : kRules) {
        // Slot 98 names slot 97, which is a plain time slot, so the check holds.
        if (rule.twin != kNoTwin && kRules[size_t(rule.twin)].twin != kNoTwin) return false;
    }
    return true;
}
static_assert(TwinsPointAtConvertedSlots());

// Slots 0..90 start from the entry of their own number; only the twins and slot 97 borrow.
constexpr bool PlainSlotsUseTheirOwnEntry() {
    for (size_t slot = 0; slot <= 90; ++slot) {
        if (kRules[slot].entry != slot) return false;
    }
    return true;
}
static_assert(PlainSlotsUseTheirOwnEntry());

uint32_t SaturatingAdd(uint32_t value, uint64_t addition) {
    // The sum is formed in 64 bits, then clamped: 0xFFFFFFF0 plus 0x20 stores 0xFFFFFFFF instead
    // of wrapping to 0x10.
    return static_cast<uint32_t>(std::min<uint64_t>(value + addition, UINT32_MAX));
}

uint32_t ClockOf(SlotClock clock, const PmtConversion& c) {
    switch (clock) {
        case SlotClock::kOperating:
            return c.operatingHz;
        case SlotClock::kOscillator:
            return c.oscillatorHz;
        case SlotClock::kBranch:
            // The branch clock follows interface flag bit 2, the same flag that decides whether
            // twins copy.
            return c.baseClockTwins ? c.operatingHz : c.oscillatorHz;
    }
    // Reached only for a value outside the enum.
    return c.operatingHz;
}

uint64_t AdditionOf(const PmtSlotRule& rule, uint32_t clockHz, const PmtConversion& c) {
    const uint8_t family = c.context.deviceFamily;
    switch (rule.addition) {
        case SlotAddition::kNone:
            return 0;
        case SlotAddition::kExtensionTimeFamily2:
            return family == 2 ? c.extensionTimeUs : 0;
        case SlotAddition::kExtensionTimeFamily13:
            return family == 1 || family == 3 ? c.extensionTimeUs : 0;
        case SlotAddition::kExtensionWaitCycles:
            // Whole MHz truncate: a 12.5 MHz clock counts as 12, so a 150 us wait adds 1800
            // cycles.
            return uint64_t(clockHz / 1000000) * c.extensionWaitTimeUs;
    }
    return 0;
}

int32_t ConvertSlot(const PmtSlotRule& rule, uint32_t value, const PmtConversion& c) {
    const uint32_t clock = ClockOf(rule.clock, c);
    // The addition goes onto the raw entry before ConvertParameter, which receives the clock the
    // rule names together with its mode and character-time flag.
    value = SaturatingAdd(value, AdditionOf(rule, clock, c));
    return ConvertParameter(c.context, clock, rule.mode, rule.characterTime, value);
}

}  // namespace

std::span<const PmtSlotRule, kPmtSlotCount> PmtSlotRules() {
    return kRules;
}

LoadedPmtTable LoadPmtTable(std::span<const uint32_t, prm::kParameterSetEntries> parameterSet) {
    LoadedPmtTable loaded{};
    for (size_t slot = 0; slot < kPmtSlotCount; ++slot)
        loaded[slot] = parameterSet[kRules[slot].entry];
    return loaded;
}

PmtTable ConvertPmtTable(const LoadedPmtTable& loaded, const PmtConversion& conversion) {
    PmtTable out{};
    for (size_t slot = 0; slot < kPmtSlotCount; ++slot) {
        // Twin slots stay 0 after this pass; the second pass fills them.
        if (kRules[slot].twin == kNoTwin)
            out[slot] = ConvertSlot(kRules[slot], loaded[slot], conversion);
    }
    // Twins last: with the flag they copy their multiplied-clock counterpart.
    for (size_t slot = 0; slot < kPmtSlotCount; ++slot) {
        const PmtSlotRule& rule = kRules[slot];
        if (rule.twin == kNoTwin) continue;
        // Without the flag a twin is converted on its own from its loaded entry, on the oscillator
        // clock its rule names.
        out[slot] = conversion.baseClockTwins ? out[size_t(rule.twin)]
                                              : ConvertSlot(rule, loaded[slot], conversion);
    }
    return out;
}

}  // namespace qel::setup
