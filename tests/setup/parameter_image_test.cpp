/*
 * Reads the sample family1.prs through the parameter-image readers: the 128-byte header, the
 * 80-byte device records at 384 + 80 n, the interface records, and the conversion of multiplier
 * codes. Each reader returns an empty optional for an index past its table or for a record that
 * the image is too short to hold.
 */
#include "setup/parameter_image.h"

#include <gtest/gtest.h>

#include "setup/setup_record.h"
#include "setup/setup_test_support.h"

namespace {

using namespace setup_test;
namespace prm = qel::setup::prm;

// size must not exceed image.size(); used to cut the image just before or exactly at a boundary.
std::vector<uint8_t> Prefix(const std::vector<uint8_t>& image, size_t size) {
    return std::vector<uint8_t>(image.begin(), image.begin() + long(size));
}

TEST(ParameterImage, HeaderReadsTheFamilyBlock) {
    const std::vector<uint8_t> image = LoadSample("family1.prs");
    ASSERT_EQ(image.size(), 16384u);
    auto header = prm::ReadParameterHeader(image);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->version, 6);
    EXPECT_EQ(header->fileNumber, 1001u);
    EXPECT_EQ(header->fileName, "QF1 SAMPLE UART/CSI");
    EXPECT_EQ(header->family, 1);
    EXPECT_EQ(header->subKind, 4);
    EXPECT_EQ(header->multiplierCodes[1], 0x40);
    EXPECT_EQ(header->maxOperatingClockHz, 20000000);
    EXPECT_EQ(header->minOscillatorHz, 2000000);
    EXPECT_EQ(header->defaultCommandOptions, 0x03);
    EXPECT_EQ(header->maxSerialClockHz, 2500000);
    EXPECT_EQ(header->defaultBaud, 115200);
    // family2's header yields code 0x10, which MultiplierFromCode reads as 1.0.
    EXPECT_EQ(prm::DefaultMultiplierCode(*header), 0x20);

    auto noCodes = prm::ReadParameterHeader(LoadSample("family2.prs"));
    ASSERT_TRUE(noCodes.has_value());
    EXPECT_EQ(prm::DefaultMultiplierCode(*noCodes), 0x10);

    // The header needs all 128 bytes: 127 are refused.
    EXPECT_FALSE(prm::ReadParameterHeader(Prefix(image, 127)).has_value());
    EXPECT_TRUE(prm::ReadParameterHeader(Prefix(image, 128)).has_value());
}

TEST(ParameterImage, RecordsAreReadOnlyWhereTheImageHoldsThem) {
    const std::vector<uint8_t> image = LoadSample("family1.prs");
    ASSERT_EQ(image.size(), 16384u);

    auto device = prm::ReadDeviceRecord(image, 3);
    ASSERT_TRUE(device.has_value());
    EXPECT_EQ(device->name, "QF1-060A");
    EXPECT_EQ(device->firstBlockIndex, 48);
    EXPECT_EQ(device->blockCount, 60);
    EXPECT_EQ(device->parameterSetNumber, 2);
    EXPECT_EQ(device->addressLimit, 0xEFFFu);
    EXPECT_EQ(device->identification[1], 0x10);
    EXPECT_EQ(device->identification[2], 0x60);
    // Device indices run 0 to 31 and interface indices 0 to 7; the next index past each is
    // refused.
    EXPECT_FALSE(prm::ReadDeviceRecord(image, 32).has_value());

    auto interface = prm::ReadInterfaceRecord(image, 1);
    ASSERT_TRUE(interface.has_value());
    EXPECT_EQ(interface->kind, 1);
    EXPECT_EQ(interface->name, "CSI SI/SO/SCK");
    EXPECT_FALSE(prm::ReadInterfaceRecord(image, 8).has_value());

    // An image that ends inside record 2 offers records 0 and 1 only.
    const std::vector<uint8_t> shortImage = Prefix(image, 384 + 80 * 2 + 79);
    // Record 2 spans bytes 544 to 623. The 623-byte prefix lacks its last byte, so the whole
    // record is refused.
    EXPECT_FALSE(prm::ReadDeviceRecord(shortImage, 2).has_value());
    EXPECT_EQ(prm::UsableDeviceIndices(shortImage), (std::vector<uint8_t>{0, 1}));
    // Record 2 of the full sample is unused, so only 0, 1 and 3 are offered.
    EXPECT_EQ(prm::UsableDeviceIndices(image), (std::vector<uint8_t>{0, 1, 3}));
}

// The high nibble is the whole part, and the low nibble's decimal value is written after the
// point. 0x1A gives 1 and 10, read as 1.10, so 1.1; 0xFF gives 15.15.
TEST(MultiplierFromCode, ReadsTheNibblesAsADecimalNumber) {
    const std::pair<uint8_t, float> cases[] = {
        {0x10, 1.0f}, {0x20, 2.0f}, {0x25, 2.5f}, {0x1A, 1.1f}, {0x00, 0.0f}, {0xFF, 15.15f},
    };
    for (auto [code, expected] : cases) {
        EXPECT_FLOAT_EQ(qel::setup::MultiplierFromCode(code), expected) << std::hex << int(code);
    }
}

}  // namespace
