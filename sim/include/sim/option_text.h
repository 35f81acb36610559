// The texts of the daemon's options, parsed into the simulator's option values. Numbers are
// decimal or hexadecimal with 0x.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "sim/options.h"

namespace sim {

Result<uint32_t> ParseNumberText(std::string_view text);
Result<Variant> ParseVariant(std::string_view text);  // gang | single
// "MAJOR.MINOR", each 0..255: "1.5" is the byte pair 01 05.
Result<FirmwareVersion> ParseVersion(std::string_view text);
// "1,3,5-8"
Result<std::vector<int>> ParseSocketList(std::string_view text);
// "SOCKET:MAJOR.MINOR"
Result<std::pair<int, FirmwareVersion>> ParseSocketVersion(std::string_view text);
// "SOCKET:CODE[:COMMAND|any][:answer|poll]"
Result<TargetFault> ParseTargetFault(std::string_view text);
// "COMMAND:CODE[:FRAME[:TIMES]]"
Result<WriterFault> ParseWriterFault(std::string_view text);
// "COMMAND[:TIMES]"
Result<AnswerFault> ParseAnswerFault(std::string_view text);

}  // namespace sim
