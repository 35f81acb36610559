// The text form of a sample parameter file: CR LF lines with comments, [SECTION] lines and
// KEY=VALUE lines, ending with a CHECKSUM section whose SUM key carries the text checksum.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "make-samples/sample_model.h"

namespace samples {

std::string WriteParameterText(const SampleSpec& sample);

// CRC-32 (polynomial 0x04C11DB7, most significant bit first, initial value all ones, no final
// XOR) over the significant characters of every complete line up to and including the
// [CHECKSUM] line, followed by "SUM". Significant: not on a comment or blank line, not a leading
// blank, before any ";", and neither "=", space nor tab.
uint32_t TextChecksum(std::string_view text);

}  // namespace samples
