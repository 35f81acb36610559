#pragma once

#include <cstdint>

#include "devctl/qel.h"

namespace qel::ops {

// Sends the session's ButtonMask (1 = the writer's own buttons locked) and reads the status
// answer, whose status is not judged. Returns the link result. The single writer has no button
// mask: nothing is sent there.
uint32_t SendButtonMask(SessionBlock& session);
uint32_t SetButtonMask(SessionBlock& session, uint8_t mask);

}  // namespace qel::ops
