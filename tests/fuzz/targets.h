// The fuzz targets as plain functions, so that libFuzzer (fuzz_entry.cpp) and the regression
// replay of the normal suite (replay_test.cpp) run exactly the same code on an input.
//
// Each returns an empty text when the input was handled soundly, else what went wrong (a missing
// final record, a result that contradicts itself). Crashes and memory faults are left to the
// sanitizers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace qelfuzz {

using Input = std::span<const uint8_t>;

// Intel HEX / S-record text into the flat image, then the figures the application reads.
std::string ImageText(Input input);
// A parameter file read from disk, checked, read field by field and turned into a setting image
// with a set-up chosen by the input's first bytes.
std::string ParameterSetting(Input input);
// The text checksum of a parameter file in its text form.
std::string ParameterText(Input input);
// One operation through the exports against a writer that answers with the input's bytes.
std::string HostileWriter(Input input);

struct Target {
    const char* name;  // also the name of its corpus and regression directories
    std::string (*run)(Input);
};

inline constexpr Target kTargets[] = {
    {"image_text", ImageText},
    {"parameter_setting", ParameterSetting},
    {"parameter_text", ParameterText},
    {"hostile_writer", HostileWriter},
};

}  // namespace qelfuzz
