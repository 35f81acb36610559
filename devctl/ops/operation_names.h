#pragma once

#include <cstdint>

namespace qel::ops {

// Name of the device command a progress answer reports running (its code - 0x21), or null for
// a code outside the list.
const char* RunningCommandName(uint32_t commandIndex);

}  // namespace qel::ops
