// The file steps that compute: S-record text of images and the checksums over them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "commands/checksum_display.h"
#include "commands/checksums.h"
#include "commands/srecord_writer.h"

namespace qel::commands {
namespace {

// Bytes 0x1000..0x101F make two S3 lines. Each count byte is 0x15: 4 address bytes, 16 data bytes
// and 1 checksum byte. The fixed S7 line ends the text.
TEST(SRecordWriter, WritesS3LinesOf16BytesAndTheFixedEnd) {
    std::vector<uint8_t> data(32);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
    const std::string text = SRecordText(data, 0x1000, 0x1020);
    EXPECT_EQ(text,
              "S31500001000000102030405060708090A0B0C0D0E0F62\r\n"
              "S31500001010101112131415161718191A1B1C1D1E1F52\r\n"
              "S70500000F10DB\r\n");
}

// The last line is still 16 data bytes long: the 3 given bytes are followed by 13 bytes of 0xFF.
TEST(SRecordWriter, LastLineIsFullAndNeverReadsPastTheData) {
    const std::vector<uint8_t> data = {0x11, 0x22, 0x33};
    const std::string text = SRecordText(data, 0, 3);
    // One line: three data bytes, then 0xFF up to 16.
    EXPECT_EQ(text, "S31500000000112233FFFFFFFFFFFFFFFFFFFFFFFFFF91\r\nS70500000F10DB\r\n");
    EXPECT_EQ(SRecordText({}, 0, 0), "S70500000F10DB\r\n");
    // With a start of 16 and an end of 3 there is no data line, only the end line.
    EXPECT_EQ(SRecordText(data, 16, 3), "S70500000F10DB\r\n");  // start beyond the end
}

// The first 46 characters hold "S3", the count, 8 address digits, 32 data digits and 2 checksum
// digits. The sum runs from the count through the data, and the checksum sits at position 44.
TEST(SRecordWriter, ChecksumIsTheOnesComplementOfTheSum) {
    const std::vector<uint8_t> data(16, 0xFF);
    const std::string line = SRecordText(data, 0xFFFFFFF0, 0xFFFFFFFF).substr(0, 46);
    unsigned sum = 0;
    for (size_t i = 2; i + 2 < line.size(); i += 2)
        sum += std::stoul(line.substr(i, 2), nullptr, 16);
    EXPECT_EQ((~sum) & 0xFF, std::stoul(line.substr(44, 2), nullptr, 16));
}

// These are the published check values of "123456789" for the three CRC-32 variants.
TEST(Checksums, MatchTheCatalogueCheckValues) {
    const std::string check = "123456789";
    const auto bytes = std::span(reinterpret_cast<const uint8_t*>(check.data()), check.size());
    EXPECT_EQ(Crc32IsoHdlc(bytes), 0xCBF43926u);
    EXPECT_EQ(Crc32Bzip2(bytes), 0xFC891918u);
    EXPECT_EQ(Crc32Mpeg2(bytes), 0x0376E6E7u);
}

// Display sums are taken over the image padded with 0xFF to 1 MiB and to 2 MiB. An empty image
// matches the fully erased sums. At 0x100001 bytes the 1 MiB sum is dropped, and at 0x200001 bytes
// the 2 MiB sum is dropped too.
TEST(Checksums, DisplaySumsCoverPaddedSpansAndDropWhatTheImageOutgrows) {
    const std::vector<uint8_t> erased(0x200000, 0xFF);
    const uint32_t crc1M = Crc32Mpeg2(std::span(erased).first(0x100000));
    const uint32_t crc2M = Crc32Mpeg2(erased);

    const CrcSums empty = ChecksumDisplaySums({});
    EXPECT_EQ(empty.first1M, crc1M);
    EXPECT_EQ(empty.first2M, crc2M);

    std::vector<uint8_t> image(0x100000, 0xFF);
    image[0] = 0x00;
    CrcSums sums = ChecksumDisplaySums(image);
    std::vector<uint8_t> padded = erased;
    padded[0] = 0x00;
    EXPECT_EQ(sums.first1M, Crc32Mpeg2(std::span(padded).first(0x100000)));
    EXPECT_EQ(sums.first2M, Crc32Mpeg2(padded));

    image.push_back(0xFF);  // 0x100001 bytes
    sums = ChecksumDisplaySums(image);
    EXPECT_FALSE(sums.first1M);
    EXPECT_EQ(sums.first2M, Crc32Mpeg2(padded));

    EXPECT_FALSE(ChecksumDisplaySums(std::vector<uint8_t>(0x200001, 0xFF)).first2M);
}

TEST(ChecksumDisplay, TheMessageFollowsTheImageLength) {
    const CrcSums both{0x0123ABCD, 0xFEDC4567};
    const CrcSums over1M{std::nullopt, 0xFEDC4567};
    const CrcSums none{};
    EXPECT_EQ(ChecksumDisplayText("1A2B", both, true),
              "\nDevice Checksum      : 1A2B\nRA4 Algorithm\n  CRC sum(32bit:1M)  : 0123ABCD"
              "\n  CRC sum(32bit:2M)  : FEDC4567");
    EXPECT_EQ(ChecksumDisplayText("1A2B", over1M, false),
              "\nDevice Checksum      : 1A2B\nRA4 Algorithm\n  CRC sum(32bit:1M)  : --Over--"
              "\n  CRC sum(32bit:2M)  : FEDC4567");
    // With neither sum, the line has one more space before the colon, and the four trailing spaces
    // appear only when the flag is true.
    EXPECT_EQ(ChecksumDisplayText("1A2B", none, true), "\nDevice Checksum       : 1A2B    ");
    EXPECT_EQ(ChecksumDisplayText("1A2B", none, false), "\nDevice Checksum       : 1A2B");

    auto session = std::make_unique<SessionBlock>();
    const uint8_t held[2] = {0xBE, 0x0F};  // in the order the writer sent them
    std::memcpy(&session->StoredImageChecksum, held, sizeof held);
    // The two held bytes are shown in the order they are stored.
    EXPECT_EQ(StoredChecksumText(*session), "BE0F");
}

}  // namespace
}  // namespace qel::commands
