// What the window traces for each request it sends: the line when the command is chosen and
// the line when its reset has completed, and whether its progress lines carry the elapsed time.
// The requests themselves (numbers, exports) are the front-end layer's table.
#pragma once

#include <commands/request_table.h>

namespace qelshell {

struct RequestLines {
    qel::commands::RequestKind kind;
    const char* commandLine;   // traced when the command is chosen without a session; may be null
    const char* dispatchLine;  // traced when its reset has completed; null: nothing traced
    bool timed;                // its progress lines carry the elapsed milliseconds
    bool Quiet() const { return dispatchLine == nullptr; }  // sent by the program itself
};

const RequestLines* LinesOf(qel::commands::RequestKind kind);

}  // namespace qelshell
