// The step of each worker state: one writer operation, run on the worker thread. A step returns
// 0 or a failure code; it reports its own records.
#pragma once

#include <cstdint>

#include "devctl/qel.h"

namespace qel::worker {

using Step = uint32_t (*)(SessionBlock& session);

// The step of `state`, or null for states without one.
Step StepFor(uint32_t state);

}  // namespace qel::worker
