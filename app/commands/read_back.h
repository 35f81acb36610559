// Reading targets back into files: what the read needs from the setting, and where each
// socket's file goes.
#pragma once

#include <cstdint>
#include <string>

#include "devctl/qel.h"

namespace qel::commands {

// The file of socket `socket` (1-based) for the path the operator chose: the gang writer's
// sockets each get NAME<socket>.EXT beside it ("out.s" → "out2.s"); the single writer's one
// socket gets the path itself.
std::string ReadBackPath(const std::string& chosen, unsigned socket, bool gang);

// The current setting offers the read (its read-protection capability byte is not 0).
bool ReadOffered(const SessionBlock& session);

// The range read: from the setting's start address to the end address of its end block.
struct ReadRange {
    uint32_t start = 0;
    uint64_t length = 0;  // end address + 1

    // Fits the read buffer and starts inside what is read.
    bool Fits() const { return length <= QelREAD_BUFFER_SIZE && start < length; }
};
ReadRange ReadRangeOf(const SessionBlock& session);

// The file of one socket's read: lines over `range`, the bytes from the start of the read buffer
// (QelREAD_BUFFER_SIZE bytes). No line reads past the range's length or the buffer.
std::string ReadBackText(const uint8_t* readBuffer, const ReadRange& range);

}  // namespace qel::commands
