/*
 * Provides the shared helpers behind the set-up tests. LoadSample reads a committed sample file
 * from the samples directory. Le16/Le32 and PutLe16/PutLe32 read and write little-endian fields in
 * images. RunBuild runs one BuildSettingImage call and returns its parameters, image, result and
 * shown messages together in a BuildRun. The samples directory is taken from QEL_SAMPLES_DIR when
 * that is set, and otherwise found relative to this source file.
 */
#include "setup/setup_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace setup_test {
namespace {

std::filesystem::path SamplesDirectory() {
    // The environment variable wins; otherwise the path climbs two levels from this file's
    // directory as the compiler recorded it in __FILE__, then into samples.
    if (const char* dir = std::getenv("QEL_SAMPLES_DIR")) return dir;
    return std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "samples";
}

}  // namespace

std::vector<uint8_t> LoadSample(const std::string& name) {
    const auto path = SamplesDirectory() / name;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // ADD_FAILURE marks the test failed but lets it go on, so callers receive an empty vector
        // and must cope with it.
        ADD_FAILURE() << "cannot read sample " << path << "; regenerate with make-samples";
        return {};
    }
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The offsets offset to offset+3 must lie inside the span; bytes 78 56 34 12 read back as
// 0x12345678.
uint32_t Le32(std::span<const uint8_t> bytes, size_t offset) {
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 |
           uint32_t(bytes[offset + 2]) << 16 | uint32_t(bytes[offset + 3]) << 24;
}

uint16_t Le16(std::span<const uint8_t> bytes, size_t offset) {
    return uint16_t(bytes[offset] | bytes[offset + 1] << 8);
}

void PutLe32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    // at() throws std::out_of_range instead of growing the vector; the low byte goes to the lowest
    // offset.
    for (size_t i = 0; i < 4; ++i) bytes.at(offset + i) = uint8_t(value >> (8 * i));
}

void PutLe16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
    bytes.at(offset) = uint8_t(value);
    bytes.at(offset + 1) = uint8_t(value >> 8);
}

BuildRun RunBuild(std::vector<uint8_t> parameters, const qel::setup::SetupRecord& setup,
                  qel::setup::WriterVariant variant, qel::setup::Language language) {
    BuildRun run;
    run.parameters = std::move(parameters);
    run.setting.assign(qel::setup::kImageSize, kFill);
    RecordingSink sink;
    qel::setup::BuildEnvironment environment{variant, language, &sink};
    // The sink is local to this call, so its messages are copied into run.shown before it goes out
    // of scope.
    run.result = qel::setup::BuildSettingImage(
        setup, run.parameters, qel::setup::SettingImageSpan(run.setting.data(), run.setting.size()),
        environment);
    run.shown = sink.shown;
    return run;
}

}  // namespace setup_test
