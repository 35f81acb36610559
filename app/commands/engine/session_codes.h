// Numbers in the writer's records that the session engine's source files act on.
#pragma once

#include <cstdint>

namespace qelshell::session_codes {

inline constexpr uint32_t kNoneTileCode = 44;
inline constexpr uint32_t kDeleteAbnormalSlots =
    9;  // setting delete mode: every slot marked abnormal
inline constexpr uint32_t kStartButtonNumber = 35;  // records not traced
inline constexpr uint32_t kButtonMaskNumber = 36;   // records that leave the status line alone
inline constexpr uint32_t kSerialEpvNumber = 9;     // DstCmd of a serial-number EPV's final record

}  // namespace qelshell::session_codes
