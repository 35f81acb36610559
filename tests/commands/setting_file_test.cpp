// Reading a setting file for sending: which files are refused, and with which fault.
#include "commands/setting_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace qel::commands {
namespace {

namespace fs = std::filesystem;

// Reads the whole sample file. A missing file gives an empty vector, which the size ASSERT in the
// test then reports.
std::vector<uint8_t> SampleSetting() {
    const char* dir = std::getenv("QEL_SAMPLES_DIR");
    std::ifstream in(std::string(dir ? dir : "samples") + "/family1.set", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The fixed seed gives the same bytes on every run, so a failing case can be reproduced. Byte 0 is
// then set to the chosen marker.
std::vector<uint8_t> RandomBytes(size_t size, uint8_t marker) {
    std::mt19937 random(1234);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& byte : bytes) byte = uint8_t(random());
    bytes[0] = marker;
    return bytes;
}

// Takes the vector by value and changes only the marker, so the rest of the sample stays intact.
std::vector<uint8_t> WithMarker(std::vector<uint8_t> bytes, uint8_t marker) {
    bytes[0] = marker;
    return bytes;
}

TEST(SettingFile, TellsGarbageFromANewerFormat) {
    const std::vector<uint8_t> sample = SampleSetting();
    ASSERT_EQ(sample.size(), kSettingSize);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool accepted;
        SettingFault::Kind fault;
    };
    // Marker 3 on the sample's own body is read as a newer format, but the same marker on random
    // bytes is refused as not a setting. The reader therefore judges more than the marker byte
    // alone.
    const Case cases[] = {
        {"the sample", sample, true, {}},
        {"a newer format with setting names", WithMarker(sample, 3), false,
         SettingFault::Kind::kTooNew},
        {"random bytes with a high marker", RandomBytes(kSettingSize, 199), false,
         SettingFault::Kind::kNotSetting},
        {"random bytes with the next marker", RandomBytes(kSettingSize, 3), false,
         SettingFault::Kind::kNotSetting},
        {"one byte short", std::vector<uint8_t>(sample.begin(), sample.end() - 1), false,
         SettingFault::Kind::kWrongSize},
    };
    // One temporary file is truncated and rewritten for each case, then removed after the loop.
    const fs::path path = fs::path(testing::TempDir()) / "setting_file_test.set";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        auto read = ReadSettingFile(path.string());
        // This ASSERT stops the case before std::get below could throw on an accepted file.
        ASSERT_EQ(std::holds_alternative<SettingFile>(read), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(std::get<SettingFault>(read).kind, c.fault);
        }
    }
    fs::remove(path);
}

}  // namespace
}  // namespace qel::commands
