/*
 * Maps a zero-based command index to its display name from a fixed table, or returns null for any
 * index past the table's end.
 */
#include "ops/operation_names.h"

#include <iterator>

namespace qel::ops {

namespace {
constexpr const char* kRunningCommandNames[] = {
    "Erase",    "Blank Check", "Program",   "Verify", "Epv",     "Read",
    "Security", "Checksum",    "Signature", "ExpEpv", "Version",
};
}  // namespace

const char* RunningCommandName(uint32_t commandIndex) {
    // The index is unsigned, so only the upper bound needs checking.
    return commandIndex < std::size(kRunningCommandNames) ? kRunningCommandNames[commandIndex]
                                                          : nullptr;
}

}  // namespace qel::ops
