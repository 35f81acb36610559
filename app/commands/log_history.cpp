/*
 * Turns a session block's log upload into a LogHistory. The setting image's button-operation byte
 * picks a name, the two counters are clamped at 0, and the NG codes become rows.
 */
#include "log_history.h"

#include <algorithm>
#include <iterator>

#include "setup/setting_layout.h"

namespace qel::commands {
namespace {

constexpr const char* kOperationNames[] = {"", "EPV", "Verify", "Erase", "Blank Check"};
constexpr uint32_t kHistoryRows = std::size(SessionBlock{}.LogInfo);

// The counts are signed on the writer.
uint32_t Count(uint32_t raw) {
    return int32_t(raw) < 0 ? 0 : raw;
}

}  // namespace

LogHistory LogHistoryOf(const SessionBlock& session) {
    LogHistory history;
    const uint8_t operation = session.SettingImage[qel::setup::set::kButtonOperation];
    history.operation = operation < std::size(kOperationNames) ? kOperationNames[operation] : "";
    history.okCount = Count(session.LogCounters[0]);
    history.ngCount = Count(session.LogCounters[1]);
    // For example, ngCount 3 gives rows numbered 3, 2 and 1 from LogInfo[0..2]. When there are
    // more NG events than the array holds, only its length is shown.
    const uint32_t rows = std::min(history.ngCount, kHistoryRows);
    for (uint32_t i = 0; i < rows; ++i)
        history.rows.push_back({history.ngCount - i, session.LogInfo[i]});
    return history;
}

}  // namespace qel::commands
