// The set-up JSON of `set build`: a set-up written like the GUI's fresh one builds the same
// setting image as the sample generator's, and every mistake names its member.
#include "setup_json.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "json_reader.h"
#include "setup/setting_builder.h"

namespace qelcli {
namespace {

// Reads a whole sample file as bytes from the directory in QEL_SAMPLES_DIR, or from "samples"
// under the working directory when that variable is unset. A file that cannot be opened leaves the
// stream failed, so the iterator range is empty and an empty vector comes back; the callers' size
// checks stop there.
std::vector<uint8_t> ReadSample(const std::string& name) {
    const char* dir = std::getenv("QEL_SAMPLES_DIR");
    std::ifstream in(std::string(dir ? dir : "samples") + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
// void. A JSON that does not parse is recorded as a failure, and a default Json is returned so the
// caller still gets a value.
Json Parse(const std::string& text) {
    auto parsed = ParseJson(text);
    EXPECT_TRUE(std::holds_alternative<Json>(parsed)) << text;
    return std::holds_alternative<Json>(parsed) ? std::get<Json>(parsed) : Json();
}

// The sample family1.set, written as JSON (the example of the README).
constexpr const char* kFamily1 = R"({
  "name": "family1-demo",                 "device": "QF1-016A",
  "oscillator_hz": 5000000,               "clock_source": "list",
  "multiplier": "2.0",                    "serial_clock_hz": 1000000,
  "baud_rate": 153600,                    "operation": "chip",
  "start_block": 0, "end_block": 15,      "block_address_display": false,
  "command_options": {"blank_check_before_erase": true, "read_verify_after_program": true,
                      "security_flag_after_program": false, "checksum_after_program": false},
  "security": {"chip_erase_disabled": false, "block_erase_disabled": false,
               "program_disabled": false, "read_disabled": false,
               "boot_block_reprogramming_disabled": false},
  "reset_vector": "", "boot_block_end": 3, "fs_block_start": 0, "fs_block_end": 15,
  "protection_address_display": false
})";

TEST(SetupJson, BuildsTheSampleSettingByteForByte) {
    const auto prm = ReadSample("family1.prs");
    const auto expected = ReadSample("family1.set");
    // Both files must be 16384 bytes, the setting-image size. A missing sample reads as empty and
    // fails here, not later in a byte comparison.
    ASSERT_EQ(prm.size(), 16384u);
    ASSERT_EQ(expected.size(), 16384u);
    // The true selects the gang writer, the same flag the mistakes test below calls gang.
    auto setup = SetupFromJson(Parse(kFamily1), prm, true);
    // gtest evaluates the streamed message only when the assertion fails, so the std::get on the
    // fault never runs for a good set-up.
    ASSERT_TRUE(std::holds_alternative<qel::setup::SetupRecord>(setup))
        << std::get<SetupJsonFault>(setup).field << ": "
        << ReasonText(std::get<SetupJsonFault>(setup), Language::kEnglish);

    // The image starts zero-filled, so any byte BuildSettingImage leaves untouched compares as
    // zero against the sample.
    std::vector<uint8_t> image(16384, 0);
    auto built =
        qel::setup::BuildSettingImage(std::get<qel::setup::SetupRecord>(setup), prm,
                                      qel::setup::SettingImageSpan(image.data(), 16384), {});
    ASSERT_TRUE(built.built()) << built.message;
    EXPECT_EQ(image, expected);
}

// Only name and device are given, and device is given as an index rather than a device name. Block
// range, multiplier, oscillator and baud rate must then come from the parameter file's record for
// that device.
TEST(SetupJson, LeftOutMembersTakeTheParameterFileDefaults) {
    const auto prm = ReadSample("family1.prs");
    auto setup = SetupFromJson(Parse(R"({"name": "n", "device": 1})"), prm, true);
    ASSERT_TRUE(std::holds_alternative<qel::setup::SetupRecord>(setup));
    const auto& r = std::get<qel::setup::SetupRecord>(setup);
    EXPECT_EQ(r.deviceIndex, 1);
    EXPECT_EQ(r.endBlock, 31);  // QF1-032A: 32 blocks
    EXPECT_EQ(r.fsBlockEnd, 31);
    EXPECT_EQ(r.multiplierCode, 0x20);  // the first code the parameter file lists
    EXPECT_GT(r.oscillatorHz, 0);
    EXPECT_GT(r.baudRate, 0);
}

// Each bad input must come back as a fault whose field names the offending member. A top-level
// array names no member, so its field is empty. A nested member is named with a dot, as in
// security.read. log_recording is refused for the gang writer, which reads it only for the single
// writer. multiplier and multiplier_code together are refused on multiplier.
TEST(SetupJson, MistakesNameTheirMember) {
    const auto prm = ReadSample("family1.prs");
    struct Case {
        const char* json;
        bool gang;
        const char* field;
    };
    const Case cases[] = {
        {R"([])", true, ""},
        {R"({"device": 0})", true, "name"},
        {R"({"name": "n"})", true, "device"},
        {R"({"name": "n", "device": 2})", true, "device"},  // unused record
        {R"({"name": "n", "device": "QF9"})", true, "device"},
        {R"({"name": "n", "device": 0, "baud": 1})", true, "baud"},  // unknown member
        {R"({"name": 5, "device": 0})", true, "name"},
        {R"({"name": "n", "device": 0, "end_block": 1.5})", true, "end_block"},
        {R"({"name": "n", "device": 0, "end_block": -1})", true, "end_block"},
        {R"({"name": "n", "device": 0, "operation": "page"})", true, "operation"},
        {R"({"name": "n", "device": 0, "multiplier": "2.x"})", true, "multiplier"},
        {R"({"name": "n", "device": 0, "multiplier": "2.0", "multiplier_code": 32})", true,
         "multiplier"},
        {R"({"name": "n", "device": 0, "security": {"read": true}})", true, "security.read"},
        {R"({"name": "n", "device": 0, "log_recording": true})", true, "log_recording"},
        {R"({"name": "n", "device": 0, "extension_time_us": 4000001})", false, "extension_time_us"},
    };
    for (const Case& c : cases) {
        auto setup = SetupFromJson(Parse(c.json), prm, c.gang);
        ASSERT_TRUE(std::holds_alternative<SetupJsonFault>(setup)) << c.json;
        const auto& fault = std::get<SetupJsonFault>(setup);
        EXPECT_EQ(fault.field, c.field) << c.json;
        // Every placeholder of the reason is filled, in either language.
        for (Language language : {Language::kEnglish, Language::kJapanese}) {
            const std::string reason = ReasonText(fault, language);
            EXPECT_FALSE(reason.empty()) << c.json;
            // A '{' left in the reason means a placeholder went unfilled. This also means no
            // reason text may hold a literal brace.
            EXPECT_EQ(reason.find('{'), std::string::npos) << reason;
        }
    }
}

// The false selects the single writer, for which these members are read. multiplier is given here
// as a JSON number, not a string: 2.5 becomes code 0x25 and the float 2.5.
TEST(SetupJson, SingleWriterMembersAreRead) {
    const auto prm = ReadSample("family1.prs");
    auto setup = SetupFromJson(Parse(R"({"name": "s", "device": 3, "supply_voltage": "5V",
        "log_recording": true, "button_operation": "epv", "extension_time_us": 1000,
        "multiplier": 2.5})"),
                               prm, false);
    ASSERT_TRUE(std::holds_alternative<qel::setup::SetupRecord>(setup));
    const auto& r = std::get<qel::setup::SetupRecord>(setup);
    EXPECT_EQ(r.supplyVoltage, qel::setup::SupplyVoltage::k5V);
    EXPECT_TRUE(r.logRecording);
    EXPECT_EQ(r.buttonOperation, qel::setup::ButtonOperation::kEpv);
    EXPECT_EQ(r.extensionTimeUs, 1000);
    EXPECT_EQ(r.multiplierCode, 0x25);
    EXPECT_FLOAT_EQ(r.multiplier, 2.5f);
}

}  // namespace
}  // namespace qelcli
