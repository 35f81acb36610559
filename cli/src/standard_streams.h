// Descriptors 0, 1 and 2 as the program relies on them: open at start, and standard output
// checked at the end.
#pragma once

namespace qelcli {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no file or writer
// link opened later takes one of them and receives the program's output. Call it before
// anything opens a file. False when /dev/null cannot be opened.
bool ReopenClosedStandardDescriptors();

// Flushes standard output; false when anything written to it was lost (a full disk, a closed
// pipe, a device error), at any time since the start.
bool StandardOutputIntact();

}  // namespace qelcli
