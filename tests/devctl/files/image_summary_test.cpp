// Size, checksum and firmware marker of a loaded image.
#include "files/image_summary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "devctl/files/image_text_encoder.h"
#include "devctl/variant.h"
#include "files/image_parser.h"

namespace qel::files {
namespace {

TEST(ImageSummary, SizeCoversTheHighAddressInWholeBlocks) {
    struct Case {
        uint32_t high, size;
    };
    constexpr Case kCases[] = {
        {0x0, 0x200},     {0x1FE, 0x200},       {0x1FF, 0x200},       {0x200, 0x400},
        {0x100F, 0x1200}, {0x7FFDFF, 0x7FFE00}, {0x7FFFFF, 0x800000},
    };
    for (const Case& c : kCases) EXPECT_EQ(ImageSizeCovering(c.high), c.size) << c.high;
}

TEST(ImageSummary, ChecksumIsZeroMinusTheByteSumOfTheRange) {
    std::vector<uint8_t> image = test::PatternBytes(kImageBufferSize, 11);
    struct Range {
        uint32_t low, high;
    };
    constexpr Range kRanges[] = {
        {0, 0}, {5, 5}, {1, 8}, {3, 1000003}, {0, 0x7FFFFF}, {0x7FFFF9, 0x7FFFFF},
    };
    for (const Range& r : kRanges) {
        uint16_t sum = 0;
        for (uint32_t a = r.low; a <= r.high; ++a) sum = uint16_t(sum + image[a]);
        EXPECT_EQ(ImageChecksum(image, r.low, r.high), uint16_t(0 - sum))
            << r.low << ".." << r.high;
    }
}

TEST(ImageSummary, ChecksumOfErasedBytesWrapsIn16Bits) {
    const std::vector<uint8_t> erased(kAddressSpace, 0xFF);
    EXPECT_EQ(ImageChecksum(erased, 0, 0x7FFFFF), 0);  // 8 Mi * 0xFF is a multiple of 65536
    EXPECT_EQ(ImageChecksum(erased, 0, 256), uint16_t(0 - 257 * 255));
}

TEST(ImageSummary, MarkerMustEndWithinItsTenByteField) {
    std::vector<uint8_t> image(kImageBufferSize, 0xFF);
    const auto put = [&](uint32_t low, const char* text, size_t length) {
        std::memcpy(image.data() + low + 0x70, text, length);
    };
    put(0x100, "apply\0", 6);
    EXPECT_TRUE(FirmwareMarkerMatches(image, 0x100, 1));
    EXPECT_FALSE(FirmwareMarkerMatches(image, 0x0FF, 1));  // read relative to LowAddress
    put(0x100, "applyX", 6);
    EXPECT_FALSE(FirmwareMarkerMatches(image, 0x100, 1));  // no NUL after the marker
    put(0x100, "applygang\xFF", 10);
    EXPECT_EQ(FirmwareMarkerMatches(image, 0x100, 2), !qel::kGang);  // single: mode 2 unchecked
    // The field of an image whose LowAddress is the last address lies in the zero margin.
    EXPECT_FALSE(FirmwareMarkerMatches(image, kAddressSpace - 1, 1));
    EXPECT_TRUE(FirmwareMarkerMatches(image, kAddressSpace - 1, 0));
}

}  // namespace
}  // namespace qel::files
