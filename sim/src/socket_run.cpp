/*
 * Turns a decided device outcome into a timed SocketRun and answers progress polls against the
 * clock. PlanRun and PlanFailingRun fix the total time and any failure point when the command
 * starts. ProgressAt then derives the count and status only from the time elapsed since run.start.
 */
#include "socket_run.h"

#include <algorithm>

namespace sim {
namespace {

// A higher speed shortens durations: speed 2 halves them.
std::chrono::nanoseconds Scaled(std::chrono::nanoseconds duration, double speed) {
    return std::chrono::nanoseconds(int64_t(double(duration.count()) / speed));
}

uint32_t RangeBytes(const SettingFacts& setting) {
    return setting.rangeEnd - setting.rangeStart + 1;
}

}  // namespace

SocketRun PlanRun(uint8_t command, const OperationOutcome& outcome, const SettingFacts& setting,
                  TimePoint now, double speed) {
    SocketRun run;
    run.command = command;
    run.start = now;
    run.endCount = setting.rangeEnd - setting.rangeStart;
    run.securityResult = outcome.securityResult;
    run.checksum = outcome.checksum;
    run.signature = outcome.signature;
    uint32_t bytes = RangeBytes(setting);
    for (size_t i = 0; i < outcome.phases.size(); ++i) {
        auto duration = Scaled(PhaseDuration(outcome.phases[i], bytes), speed);
        // failAt is the failing phase's start plus the same share of its duration as offset is of
        // the range. Phases of 2 s and 4 s, with the failure in the second at offset 256 of 1024
        // bytes, give 2 s + 1 s = 3 s.
        if (outcome.failure && outcome.failure->phaseIndex == i) {
            double part = double(outcome.failure->offset) / double(bytes);
            run.failAt =
                run.total +
                Scaled(std::chrono::nanoseconds(int64_t(double(duration.count()) * part)), 1.0);
            run.failCode = outcome.failure->code;
        }
        run.total += duration;
    }
    return run;
}

SocketRun PlanFailingRun(uint8_t command, uint16_t code, double fraction,
                         const SettingFacts& setting, TimePoint now, double speed) {
    SocketRun run;
    run.command = command;
    run.start = now;
    run.endCount = setting.rangeEnd - setting.rangeStart;
    run.total = Scaled(PhaseDuration(Phase::Program, RangeBytes(setting)), speed);
    run.failAt = std::chrono::nanoseconds(int64_t(double(run.total.count()) * fraction));
    run.failCode = code;
    return run;
}

RunProgress ProgressAt(const SocketRun& run, TimePoint now) {
    // A poll before start counts as zero elapsed.
    auto elapsed = std::max(now - run.start, std::chrono::steady_clock::duration::zero());
    auto countAt = [&](std::chrono::nanoseconds t) {
        // The count grows linearly: with endCount 1023 and a 4 s total, 1 s elapsed gives 255. A
        // zero total reports the end count at once.
        if (run.total.count() <= 0 || t >= run.total) return run.endCount;
        return uint32_t(double(run.endCount) * double(t.count()) / double(run.total.count()));
    };
    // The failure is checked first, so a run that fails at or before its total ends with the
    // failure code and the count frozen where it failed.
    if (run.failAt && elapsed >= *run.failAt) {
        return RunProgress{countAt(*run.failAt), true, run.failCode};
    }
    if (elapsed >= run.total) return RunProgress{run.endCount, true, kStatusAck};
    return RunProgress{countAt(elapsed), false, kStatusWorking};
}

}  // namespace sim
