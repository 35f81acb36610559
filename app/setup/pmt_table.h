// The setting image's table of 99 device timing parameters: which parameter-set entry each slot
// starts from and how it is converted for the chosen clock.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "setup/convert_parameter.h"
#include "setup/parameter_image.h"

namespace qel::setup {

inline constexpr size_t kPmtSlotCount = 99;

enum class SlotClock : uint8_t {
    kOperating,   // oscillator x multiplier
    kOscillator,  // the oscillator alone
    kBranch,      // operating with the base-clock twin flag, oscillator without it
};

// A value added before the conversion (the single writer's extension times).
enum class SlotAddition : uint8_t {
    kNone,
    kExtensionTimeFamily2,   // extension time, for family 2 only
    kExtensionTimeFamily13,  // extension time, for families 1 and 3
    kExtensionWaitCycles,    // extension wait time in cycles of the slot's clock (whole MHz)
};

inline constexpr int8_t kNoTwin = -1;

struct PmtSlotRule {
    uint8_t entry;  // parameter-set entry the slot starts from
    ConversionMode mode;
    SlotClock clock;
    bool characterTime;
    SlotAddition addition;
    // Base-clock twin: with the twin flag the slot is a copy of this converted slot, without it
    // the slot is converted with the oscillator alone.
    int8_t twin;
};

std::span<const PmtSlotRule, kPmtSlotCount> PmtSlotRules();

struct PmtConversion {
    uint32_t operatingHz = 0;
    uint32_t oscillatorHz = 0;
    ConversionContext context;
    bool baseClockTwins = false;  // interface flag bit 2
    uint32_t extensionTimeUs = 0;
    uint32_t extensionWaitTimeUs = 0;
};

using LoadedPmtTable = std::array<uint32_t, kPmtSlotCount>;
using PmtTable = std::array<int32_t, kPmtSlotCount>;

LoadedPmtTable LoadPmtTable(std::span<const uint32_t, prm::kParameterSetEntries> parameterSet);
PmtTable ConvertPmtTable(const LoadedPmtTable& loaded, const PmtConversion& conversion);

}  // namespace qel::setup
