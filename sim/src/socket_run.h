// One socket's device operation as the progress poll sees it: the outcome is decided when the
// command starts, and the processed count advances with the clock until the end or the point
// of failure.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "device_ops.h"

namespace sim {

using TimePoint = std::chrono::steady_clock::time_point;

struct SocketRun {
    uint8_t command = 0;
    TimePoint start{};
    std::chrono::nanoseconds total{0};
    uint32_t endCount = 0;  // E - S: the host's percent is count * 100 / (E - S)
    std::optional<std::chrono::nanoseconds> failAt;
    uint16_t failCode = 0;
    uint8_t securityResult = 0;
    uint16_t checksum = 0;
    std::vector<uint8_t> signature;
};

struct RunProgress {
    uint32_t count = 0;
    bool finished = false;
    uint16_t status = 0;  // 0 working, 6 finished normally, else the failure code
};

inline constexpr uint16_t kStatusWorking = 0;
inline constexpr uint16_t kStatusAck = 6;

// A run from the outcome of RunDeviceCommand, its phases timed over the range at `speed`.
SocketRun PlanRun(uint8_t command, const OperationOutcome& outcome, const SettingFacts& setting,
                  TimePoint now, double speed);

// A run that fails with `code` once `fraction` (0..1) of its time has passed.
SocketRun PlanFailingRun(uint8_t command, uint16_t code, double fraction,
                         const SettingFacts& setting, TimePoint now, double speed);

RunProgress ProgressAt(const SocketRun& run, TimePoint now);

}  // namespace sim
