// What a finished device checksum, signature read or security command shows: the gang writer
// puts each socket's result into its cells, the single writer traces one line (shown even while
// the trace is off). Data only; the engine hands it to the view.
#pragma once

#include <commands/request_table.h>
#include <devctl/qel.h>

#include <string>
#include <vector>

namespace qelshell {

struct CellText {
    int socket;  // 0-based
    int cell;    // 1 the lower value cell, 2 the status cell
    std::string text;
};

struct DeviceResultView {
    std::vector<CellText> cells;      // gang
    std::vector<std::string> traced;  // single: forced into the trace
};

// Nothing for a request that reports no such result. `sockets`: the window's socket cells
// (0 for the single writer).
DeviceResultView DeviceResultsOf(const SessionBlock& session, qel::commands::RequestKind kind,
                                 bool gang, unsigned sockets);

}  // namespace qelshell
