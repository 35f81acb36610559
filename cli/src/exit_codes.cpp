/*
 * Ranks each exit code and names it through one table; Worse keeps the higher rank and, on a tie,
 * its first argument.
 */
#include "exit_codes.h"

#include <algorithm>

namespace qelcli {
namespace {

struct ExitRow {
    ExitCode code;
    int rank;  // higher wins when two outcomes meet
    const char* word;
};

constexpr ExitRow kExitRows[] = {
    {ExitCode::kOk, 0, "ok"},
    {ExitCode::kTargetFailed, 1, "target-failed"},
    {ExitCode::kWriterRefused, 2, "writer-refused"},
    {ExitCode::kLinkFailure, 3, "link-failure"},
    {ExitCode::kBadInput, 4, "bad-input"},
};

const ExitRow& RowOf(ExitCode code) {
    for (const ExitRow& row : kExitRows)
        if (row.code == code) return row;
    // A code missing from the table is treated as kOk: rank 0, word "ok".
    return kExitRows[0];
}

}  // namespace

ExitCode Worse(ExitCode a, ExitCode b) {
    return RowOf(a).rank >= RowOf(b).rank ? a : b;
}

const char* StatusWord(ExitCode code) {
    return RowOf(code).word;
}

}  // namespace qelcli
