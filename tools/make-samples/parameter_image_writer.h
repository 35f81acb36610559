// Lays a sample out as a 16384-byte parameter image, CRC-32 included.
#pragma once

#include <cstdint>
#include <vector>

#include "make-samples/sample_model.h"

namespace samples {

std::vector<uint8_t> WriteParameterImage(const SampleSpec& sample);

}  // namespace samples
