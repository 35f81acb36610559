// Writer status codes the model answers with (the status byte of an answer).
#pragma once

#include <cstdint>

namespace sim::status {

inline constexpr uint8_t kOk = 1;
inline constexpr uint8_t kPrmAlreadyWritten = 3;
inline constexpr uint8_t kNoRoom = 4;
inline constexpr uint8_t kNoPrm = 5;
inline constexpr uint8_t kNoSetting = 6;
inline constexpr uint8_t kAlreadyDefault = 7;
inline constexpr uint8_t kNoImage = 8;
inline constexpr uint8_t kSecuredImage = 14;
inline constexpr uint8_t kCrcError = 16;
inline constexpr uint8_t kNandProgramDefect = 18;
inline constexpr uint8_t kNoDefaultSetting = 26;
inline constexpr uint8_t kBusy = 28;
inline constexpr uint8_t kUnknownCommand = 30;
inline constexpr uint8_t kImageTooLarge = 33;

// Target status codes used at the command answer.
inline constexpr uint8_t kTargetBadParameter = 5;
inline constexpr uint8_t kTargetTimeout = 44;
inline constexpr uint8_t kTargetSettingOutOfRange = 36;
inline constexpr uint8_t kReadTargetError = 0x1F;  // first byte of a failed read-back end frame

}  // namespace sim::status
