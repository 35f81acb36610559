// The committed samples: parameter images that pass their CRC-32, text forms whose SUM matches
// their text checksum, and setting files that describe small operation ranges.
#include <gtest/gtest.h>

#include <boost/crc.hpp>
#include <string>
#include <string_view>

#include "setup/parameter_image_check.h"
#include "setup/setup_test_support.h"

namespace {

using namespace setup_test;

const char* const kParameterFiles[] = {"family1.prs", "family2.prs", "family3.prs"};

TEST(SampleParameterFiles, PassTheirCrcAndVersionCheck) {
    for (const char* file : kParameterFiles) {
        SCOPED_TRACE(file);
        std::vector<uint8_t> image = LoadSample(file);
        ASSERT_EQ(image.size(), 16384u);
        EXPECT_EQ(image[0], 6);
        boost::crc_32_type crc;
        crc.process_bytes(image.data() + 6, image.size() - 6);
        EXPECT_EQ(Le32(image, 2), crc.checksum());
        EXPECT_FALSE(qel::setup::CheckParameterImage(image).has_value());
    }
}

TEST(SampleParameterFiles, CheckRefusesADamagedOrNewerImage) {
    std::vector<uint8_t> image = LoadSample("family2.prs");
    ASSERT_EQ(image.size(), 16384u);
    std::vector<uint8_t> damaged = image;
    damaged[9000] ^= 0x01;
    auto fault = qel::setup::CheckParameterImage(damaged);
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->text, qel::setup::SetupText::kImageCrcMismatch);

    // The version is outside the CRC, so a newer version alone keeps the CRC right.
    std::vector<uint8_t> newer = image;
    newer[0] = 7;
    fault = qel::setup::CheckParameterImage(newer);
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->text, qel::setup::SetupText::kImageVersionUnsupported);
}

// The text checksum as a reader computes it: CR LF lines; comment and blank lines skipped;
// leading blanks skipped; a line's significant part ends at ";" and leaves out "=", space and
// tab; the [CHECKSUM] line is the last one counted; then "SUM".
uint32_t ReaderTextChecksum(std::string_view text) {
    boost::crc_optimal<32, 0x04C11DB7, 0xFFFFFFFF, 0, false, false> crc;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string_view::npos; start = end + 2) {
        std::string_view line = text.substr(start, end - start);
        if (line.empty() || line.front() == ';') continue;
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        if (line.empty()) continue;
        for (char c : line.substr(0, line.find(';'))) {
            if (c != '=' && c != ' ' && c != '\t') crc.process_byte(uint8_t(c));
        }
        if (line.substr(0, line.find_first_of(" \t]")) == "[CHECKSUM") break;
    }
    crc.process_bytes("SUM", 3);
    return crc.checksum();
}

TEST(SampleParameterFiles, TextFormsCarryTheirChecksumInTheSumKey) {
    for (const char* stem : {"family1", "family2", "family3"}) {
        SCOPED_TRACE(stem);
        std::vector<uint8_t> bytes = LoadSample(std::string(stem) + ".prm.txt");
        std::string text(bytes.begin(), bytes.end());
        const size_t sum = text.rfind("\r\nSUM=");
        ASSERT_NE(sum, std::string::npos);
        const std::string value = text.substr(sum + 6, 8);
        EXPECT_EQ(text.substr(sum + 14), "\r\n");
        EXPECT_EQ(std::stoul(value, nullptr, 16), ReaderTextChecksum(text)) << value;
        EXPECT_NE(text.find("\r\n[CHECKSUM]\r\n"), std::string::npos);
        EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);  // CR LF lines
    }
}

TEST(SampleSettingFiles, DescribeSmallRangesOfTheirParameterFiles) {
    struct Case {
        const char* setting;
        const char* parameters;
        uint8_t device;
        uint32_t rangeEnd;
    };
    const Case cases[] = {
        {"family1.set", "family1.prs", 0, 0x3FFF},
        {"family1-single.set", "family1.prs", 3, 0xEFFF},
        {"family2.set", "family2.prs", 0, 0xFFFF},
        {"family3.set", "family3.prs", 0, 0xFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        std::vector<uint8_t> setting = LoadSample(c.setting);
        std::vector<uint8_t> parameters = LoadSample(c.parameters);
        ASSERT_EQ(setting.size(), 16384u);
        ASSERT_EQ(parameters.size(), 16384u);
        EXPECT_EQ(setting[0], 2);
        EXPECT_EQ(Le32(setting, 2), Le32(parameters, 2));  // names its parameter file's CRC
        EXPECT_EQ(Le32(setting, 6), Le32(parameters, 6));
        EXPECT_EQ(setting[201], c.device);
        EXPECT_EQ(Le32(setting, 208), 0u);
        EXPECT_EQ(Le32(setting, 212), c.rangeEnd);
    }
}

}  // namespace
