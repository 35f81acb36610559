// Which exit code a failure record stands for.
#pragma once

#include <cstdint>

#include "exit_codes.h"

namespace qelcli {

// The library's link codes: short or failed write or read, link closed.
bool IsLinkCode(uint32_t code);

// A failure record of operation `seq` with result `err`:
// - link codes, the missing writer (32 when opening the link) and a failed device-information
//   query (100) are link failures;
// - a failure the progress poll reports is a target status of a socket;
// - anything else is the writer's refusal or storage error.
ExitCode ClassifyFailure(uint32_t seq, uint32_t err);

}  // namespace qelcli
