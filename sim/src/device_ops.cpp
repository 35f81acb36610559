/*
 * Carries out device commands on a simulated target's flash range. RunDeviceCommand turns the
 * command code and the setting's command options into a phase list. It then runs each phase's
 * action in order over a Context that shares the target, the input, the flash span and the
 * outcome. The first phase that returns an offset and a code stops the run and trims the phase
 * list there, and a run without failure ends with a negated-sum checksum of the range.
 * PhaseDuration prices a phase as a fixed cost plus a per-KiB cost, and SerialFits checks a serial
 * number against the range.
 */
#include "device_ops.h"

#include <algorithm>

#include "devctl/qel.h"
#include "sim/checksums.h"

namespace sim {
namespace {

// Target status codes the model itself produces.
constexpr uint16_t kWriteError = 10;
constexpr uint16_t kVerifyError = 15;
constexpr uint16_t kProhibited = 16;
constexpr uint16_t kImageTooLarge = 34;
constexpr uint16_t kNotBlank = 40;
constexpr uint8_t kAck = 6;

// The two flags tell whether the command needs a stored image and whether its result is counted in
// the log.
constexpr DeviceCommand kDeviceCommands[] = {
    {CMD_ERASE, "Erase", false, false},
    {CMD_BLANK, "Blank Check", false, false},
    {CMD_PROGRAM, "Program", true, true},
    {CMD_VERIFY, "Verify", true, false},
    {CMD_EPV, "Epv", true, true},
    {CMD_SECURITY, "Security", false, false},
    {CMD_FLASH_CHECKSUM, "Checksum", false, false},
    {CMD_SIGNATURE, "Signature", false, false},
    {CMD_EXP_EPV, "ExpEpv", true, true},
};

struct PhaseTiming {
    Phase phase;
    int64_t fixedUs;
    int64_t usPerKiB;
};

// Example: programming 64 KiB takes 50,000 + 6,000 × 64 = 434,000 µs at speed 1.
constexpr PhaseTiming kTimings[] = {
    {Phase::Blank, 20'000, 500},    {Phase::Erase, 200'000, 500}, {Phase::Program, 50'000, 6'000},
    {Phase::Verify, 30'000, 2'000}, {Phase::Security, 60'000, 0}, {Phase::Checksum, 20'000, 1'000},
    {Phase::Signature, 20'000, 0},
};

// Shared state of one run. Every phase reads and writes through these references, so the target,
// the input and the outcome must outlive the context.
struct Context {
    Target& target;
    const OperationInput& input;
    std::span<uint8_t> flash;
    OperationOutcome& outcome;
};

using PhaseResult = std::optional<std::pair<uint32_t, uint16_t>>;  // offset, code

// The bytes the range should hold after programming: the image (0xFF past its end) with the
// serial number laid over it.
std::vector<uint8_t> ExpectedData(const OperationInput& input) {
    const auto& s = input.setting;
    // One byte per address of the inclusive range, starting at rangeStart.
    std::vector<uint8_t> data(size_t(s.rangeEnd - s.rangeStart) + 1, 0xFF);
    for (size_t i = 0; i < data.size(); ++i) {
        size_t address = s.rangeStart + i;
        if (address < input.image.size()) data[i] = input.image[address];
    }
    if (input.serial) {
        // Written little-endian: byte i takes bits 8i..8i+7, so the value 0x1234 with size 2
        // writes 0x34 and then 0x12.
        for (uint8_t i = 0; i < input.serial->size; ++i) {
            data[input.serial->address - s.rangeStart + i] =
                uint8_t(input.serial->value >> (8 * i));
        }
    }
    return data;
}

std::optional<uint32_t> FirstNotErased(std::span<const uint8_t> flash) {
    auto it = std::find_if(flash.begin(), flash.end(), [](uint8_t b) { return b != 0xFF; });
    if (it == flash.end()) return std::nullopt;
    return uint32_t(it - flash.begin());
}

PhaseResult BlankCheck(Context& c) {
    if (auto offset = FirstNotErased(c.flash)) return std::pair{*offset, kNotBlank};
    return std::nullopt;
}

PhaseResult Erase(Context& c) {
    // A non-zero operation mode means block erase. Either kind of erase is refused at offset 0
    // when its protection flag is set, and the flash is left unchanged.
    bool blockMode = c.input.setting.operationMode != 0;
    const auto& p = c.target.protection;
    if (blockMode ? p.blockErase : p.chipErase) return std::pair{0u, kProhibited};
    std::fill(c.flash.begin(), c.flash.end(), 0xFF);
    return std::nullopt;
}

PhaseResult Program(Context& c) {
    if (c.target.protection.program) return std::pair{0u, kProhibited};
    size_t pastRange = size_t(c.input.setting.rangeEnd) + 1;
    // Image bytes past the range must all be 0xFF; any other byte there fails with kImageTooLarge
    // before the flash changes.
    if (c.input.image.size() > pastRange &&
        FirstNotErased(c.input.image.subspan(pastRange)).has_value()) {
        return std::pair{0u, kImageTooLarge};
    }
    auto data = ExpectedData(c.input);
    PhaseResult failure;
    for (size_t i = 0; i < data.size(); ++i) {
        // Programming only clears bits: a byte that needs a 1 where the flash holds 0 fails.
        if (!failure && (c.flash[i] & data[i]) != data[i])
            failure = std::pair{uint32_t(i), kWriteError};
        // The AND is applied even after a failure, so the whole range is written while the first
        // failing offset is kept.
        c.flash[i] &= data[i];
    }
    return failure;
}

PhaseResult Verify(Context& c) {
    auto data = ExpectedData(c.input);
    // Reports the first differing offset, counted from the range start.
    auto mismatch = std::mismatch(c.flash.begin(), c.flash.end(), data.begin());
    if (mismatch.first == c.flash.end()) return std::nullopt;
    return std::pair{uint32_t(mismatch.first - c.flash.begin()), kVerifyError};
}

PhaseResult SetSecurity(Context& c) {
    // Replaces the protection flags with those decoded from the security byte; later erase,
    // program and read-back checks consult them.
    c.target.protection = DecodeSecurity(c.input.setting.family, c.input.setting.securityByte);
    c.outcome.securityResult = kAck;
    return std::nullopt;
}

PhaseResult Checksum(Context& c) {
    c.outcome.checksum = NegatedSum16(c.flash);
    return std::nullopt;
}

PhaseResult Signature(Context& c) {
    const auto& id = c.input.setting.deviceId;
    // Copies the first signatureLength bytes of the setting's device ID.
    c.outcome.signature.assign(id.begin(), id.begin() + long(c.input.setting.signatureLength));
    return std::nullopt;
}

struct PhaseAction {
    Phase phase;
    PhaseResult (*run)(Context&);
};

constexpr PhaseAction kActions[] = {
    {Phase::Blank, BlankCheck},    {Phase::Erase, Erase},          {Phase::Program, Program},
    {Phase::Verify, Verify},       {Phase::Security, SetSecurity}, {Phase::Checksum, Checksum},
    {Phase::Signature, Signature},
};

struct SinglePhaseCommand {
    uint8_t code;
    Phase phase;
};

constexpr SinglePhaseCommand kSinglePhaseCommands[] = {
    {CMD_BLANK, Phase::Blank},         {CMD_ERASE, Phase::Erase},
    {CMD_PROGRAM, Phase::Program},     {CMD_VERIFY, Phase::Verify},
    {CMD_SECURITY, Phase::Security},   {CMD_FLASH_CHECKSUM, Phase::Checksum},
    {CMD_SIGNATURE, Phase::Signature},
};

std::vector<Phase> PhasesOf(uint8_t code, const OperationInput& input,
                            std::span<const uint8_t> flash) {
    for (const auto& single : kSinglePhaseCommands) {
        if (single.code == code) return {single.phase};
    }
    // EPV and serial-number EPV: the command options shape the sequence. With "blank check
    // before erase" a blank device is not erased.
    uint8_t options = input.setting.commandOptions;
    std::vector<Phase> phases;
    bool blankFirst = options & kOptionBlankBeforeErase;
    if (blankFirst) phases.push_back(Phase::Blank);
    // Erase is added unless the blank-check option is on and the flash is already all 0xFF.
    // Example: with that option on a blank target, the phases are Blank, Program, Verify.
    if (!blankFirst || FirstNotErased(flash).has_value()) phases.push_back(Phase::Erase);
    phases.push_back(Phase::Program);
    phases.push_back(Phase::Verify);
    if (options & kOptionSecurityAfterProgram) phases.push_back(Phase::Security);
    if (options & kOptionChecksumAfterProgram) phases.push_back(Phase::Checksum);
    return phases;
}

}  // namespace

const DeviceCommand* FindDeviceCommand(uint8_t code) {
    for (const auto& command : kDeviceCommands) {
        if (command.code == code) return &command;
    }
    return nullptr;
}

OperationOutcome RunDeviceCommand(uint8_t code, Target& target, const OperationInput& input) {
    OperationOutcome outcome;
    auto flash = target.Range(input.setting.rangeStart, input.setting.rangeEnd);
    outcome.phases = PhasesOf(code, input, flash);
    Context context{target, input, flash, outcome};
    bool epv = code == CMD_EPV || code == CMD_EXP_EPV;
    for (size_t i = 0; i < outcome.phases.size(); ++i) {
        Phase phase = outcome.phases[i];
        // Inside EPV the blank check only decides whether to erase.
        if (epv && phase == Phase::Blank) continue;
        // kActions holds an entry for each of the seven Phase values, so the search finds an
        // action for every phase.
        auto action = std::find_if(std::begin(kActions), std::end(kActions),
                                   [&](const PhaseAction& a) { return a.phase == phase; });
        if (auto failed = action->run(context)) {
            outcome.failure = PhaseFailure{i, failed->first, failed->second};
            // Later phases are dropped, so the list ends at the failing phase, whose index
            // phaseIndex holds.
            outcome.phases.resize(i + 1);
            break;
        }
    }
    // Only Program, Verify and Erase can fail, and all of them come before a Checksum phase, so a
    // failed run keeps a zero checksum.
    if (!outcome.failure) outcome.checksum = NegatedSum16(flash);
    return outcome;
}

std::chrono::nanoseconds PhaseDuration(Phase phase, uint32_t bytes) {
    for (const auto& timing : kTimings) {
        if (timing.phase == phase) {
            return std::chrono::microseconds(timing.fixedUs +
                                             timing.usPerKiB * int64_t(bytes) / 1024);
        }
    }
    return std::chrono::nanoseconds(0);
}

bool SerialFits(const SerialNumber& serial, const SettingFacts& setting) {
    bool sizeOk = serial.size == 1 || serial.size == 2 || serial.size == 4 || serial.size == 8;
    // Computed in 64 bits so that the last address cannot wrap near the top of the 32-bit space.
    // Sizes other than 1, 2, 4 and 8 fail even inside the range.
    uint64_t last = uint64_t(serial.address) + serial.size - 1;
    return sizeOk && serial.address >= setting.rangeStart && last <= setting.rangeEnd;
}

}  // namespace sim
