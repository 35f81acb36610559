// The session's worker thread: takes requests from the session's queue and runs one writer
// operation at a time.
#pragma once

#include <cstdint>

#include "devctl/qel.h"

namespace qel::worker {

// Thread body. Returns when the quit request arrives.
void Run(SessionBlock& session);

// Runs the entry action of request `message` while idle; returns 0 or the failure to report.
uint32_t Enter(SessionBlock& session, uint32_t message);

}  // namespace qel::worker
