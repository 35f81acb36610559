// Failure reports shared by the device operations.
#pragma once

#include <cstdint>

#include "devctl/qel.h"

namespace qel::ops {

// Code 122 with "Error notice from the Target" and the target-communication text; DstCmd is the
// request's DstSts. Returns the code.
uint32_t ReportCommunicationFailure(SessionBlock& session);

}  // namespace qel::ops
