// Every file of samples/ with its content, as make-samples writes or checks them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace samples {

struct SampleFile {
    std::string name;  // relative to the samples directory
    std::vector<uint8_t> content;
};

// Throws std::runtime_error when a sample set-up does not build (a fault in the sample table).
std::vector<SampleFile> AllSampleFiles();

}  // namespace samples
