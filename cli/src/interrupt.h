// SIGINT and SIGTERM during a command: the writer runs its operation to the end by itself, so the
// program does not die in the middle of it. The handler only raises a flag; the waits of the
// session look at it and end the command with a failure and a result line.
#pragma once

namespace qelcli {

// Installs the handlers. A second signal of the same kind ends the program at once (the handler
// is reset after the first one), so an operator is never stuck.
void CatchInterrupts();

// True once SIGINT or SIGTERM has arrived.
bool Interrupted();

// The number of the signal that arrived (0 when none); for the operator's text.
int InterruptSignal();

// Test seam: forgets an earlier signal.
void ClearInterrupt();

}  // namespace qelcli
