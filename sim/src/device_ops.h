// What a device command does to a target: the phases it runs, their effect on the flash and
// security flags, the first failure, and the results the progress poll carries.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "setting_view.h"
#include "sim/target.h"

namespace sim {

enum class Phase { Blank, Erase, Program, Verify, Security, Checksum, Signature };

struct SerialNumber {
    uint32_t address = 0;
    uint8_t size = 0;  // 1, 2, 4 or 8 bytes, written little-endian
    uint64_t value = 0;
};

struct DeviceCommand {
    uint8_t code;
    const char* name;
    bool needsImage;  // refused with writer error 8 without a stored image
    bool counted;     // counts as an OK or NG target in the log
};

// The device commands (blank check .. signature, serial-number EPV); null for other codes.
const DeviceCommand* FindDeviceCommand(uint8_t code);

struct OperationInput {
    const SettingFacts& setting;
    std::span<const uint8_t> image;  // stored image from address 0; empty when none
    std::optional<SerialNumber> serial;
};

struct PhaseFailure {
    size_t phaseIndex;
    uint32_t offset;  // from the range start
    uint16_t code;    // target status code
};

struct OperationOutcome {
    std::vector<Phase> phases;  // every phase the command runs, in order
    std::optional<PhaseFailure> failure;
    uint8_t securityResult = 0;  // 6 once the security flags were set
    uint16_t checksum = 0;
    std::vector<uint8_t> signature;
};

// Runs the command on the target at once; the progress poll reveals it over time.
OperationOutcome RunDeviceCommand(uint8_t code, Target& target, const OperationInput& input);

// How long a phase takes over `bytes` bytes at speed 1.
std::chrono::nanoseconds PhaseDuration(Phase phase, uint32_t bytes);

// True when the serial number lies inside the range and has a size of 1, 2, 4 or 8.
bool SerialFits(const SerialNumber& serial, const SettingFacts& setting);

}  // namespace sim
