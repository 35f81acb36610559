// The single writer's OK / NG log as the session holds it after a log information upload: the
// operation the writer's button starts, the two counts and the NG history, newest first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devctl/qel.h"

namespace qel::commands {

struct LogRow {
    uint32_t number = 0;  // NG count for the newest event, counting down
    uint16_t code = 0;    // the target status of the event
};

struct LogHistory {
    std::string operation;  // "", "EPV", "Verify", "Erase" or "Blank Check"
    uint32_t okCount = 0;   // a negative count from the writer reads as 0
    uint32_t ngCount = 0;
    std::vector<LogRow> rows;  // at most 31

    bool Empty() const { return okCount == 0 && ngCount == 0; }
};

LogHistory LogHistoryOf(const SessionBlock& session);

}  // namespace qel::commands
