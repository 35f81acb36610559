// Helpers of the set-up tests: the committed samples, little-endian peeks into images, and a
// message sink that records what the model would show.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "make-samples/sample_setups.h"
#include "setup/setting_builder.h"
#include "setup/setup_messages.h"
#include "setup/setup_record.h"

namespace setup_test {

// The bytes of samples/<name>; an empty vector (and a test failure) when it cannot be read.
std::vector<uint8_t> LoadSample(const std::string& name);

uint32_t Le32(std::span<const uint8_t> bytes, size_t offset);
uint16_t Le16(std::span<const uint8_t> bytes, size_t offset);
void PutLe32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);
void PutLe16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value);

// The int32 a WaitCode occupies in the setting image.
constexpr uint32_t Wait(uint8_t timeClass, uint8_t prescaler, uint16_t count) {
    return uint32_t(timeClass) | uint32_t(prescaler) << 8 | uint32_t(count) << 16;
}

class RecordingSink : public qel::setup::SetupMessageSink {
  public:
    void Show(const qel::setup::SetupMessage& message) override { shown.push_back(message); }
    std::vector<qel::setup::SetupMessage> shown;
};

// The set-ups the committed setting files were built from, as the sample generator defines them
// (family 1 has a second one for the single writer).
using samples::Family1Setup;
using samples::Family1SingleSetup;
using samples::Family2Setup;
using samples::Family3Setup;

inline constexpr uint8_t kFill = 0xAA;  // what a setting image holds before a build

struct BuildRun {
    std::vector<uint8_t> parameters;
    std::vector<uint8_t> setting;  // 16384 bytes
    qel::setup::BuildResult result;
    std::vector<qel::setup::SetupMessage> shown;
};

// Builds into a setting image filled with kFill, so that untouched bytes stay visible.
BuildRun RunBuild(std::vector<uint8_t> parameters, const qel::setup::SetupRecord& setup,
                  qel::setup::WriterVariant variant = qel::setup::WriterVariant::kGang,
                  qel::setup::Language language = qel::setup::Language::kEnglish);

}  // namespace setup_test
