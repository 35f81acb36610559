// Small value types of the operator's set-up, shared by the record, the builder and the
// check-box restore of the setup dialog.
#pragma once

#include <cstdint>

namespace qel::setup {

// The two programs build the same image; the single writer adds a few fields of its own.
enum class WriterVariant : uint8_t { kGang, kSingle };

enum class ClockSource : uint8_t { kOnTarget = 0, kFromList = 1 };

enum class OperationMode : uint8_t { kChip = 0, kBlock = 1 };

// Single writer only: who supplies the target's voltage.
enum class SupplyVoltage : uint8_t { kTarget = 0, k3V3 = 0x33, k5V = 0x50 };

// Single writer only: what the writer's own button starts.
enum class ButtonOperation : uint8_t {
    kNothing = 0,
    kEpv = 1,
    kVerifyOnly = 2,
    kEraseOnly = 3,
    kBlankCheckOnly = 4,
};

struct CommandOptions {
    bool blankCheckBeforeErase = false;
    bool readVerifyAfterProgram = false;
    bool securityFlagAfterProgram = false;
    bool checksumAfterProgram = false;

    friend bool operator==(const CommandOptions&, const CommandOptions&) = default;
};

// The five security check boxes; a checked box requests that protection.
struct SecurityChecks {
    bool chipEraseDisabled = false;
    bool blockEraseDisabled = false;
    bool programDisabled = false;
    bool readDisabled = false;
    bool bootBlockReprogrammingDisabled = false;

    friend bool operator==(const SecurityChecks&, const SecurityChecks&) = default;
};

}  // namespace qel::setup
