// Reading parameter files byte for byte into a ParameterRecord.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "devctl/files/image_text_encoder.h"
#include "devctl/files/temp_dir.h"
#include "devctl/qel.h"

namespace qel::test {
namespace {

bool AllZero(const uint8_t* bytes, size_t size) {
    return std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; });
}

TEST(PrmReader, ReadsFilesThatFitTheImageAreaWholly) {
    TempDir dir;
    // Sizes 0, 1, the file image size and the full image area; each must come back byte for byte
    // with the rest of the area zeroed.
    for (size_t size :
         {size_t(0), size_t(1), size_t(QelFILE_IMAGE_SIZE), size_t(QelPRM_IMAGE_AREA)}) {
        SCOPED_TRACE(size);
        const auto bytes = PatternBytes(size, uint32_t(size));
        const std::string path = dir.Write("p.prs", std::string(bytes.begin(), bytes.end()));
        ParameterRecord* record = QelReadPRM(path.c_str(), 0);
        ASSERT_NE(record, nullptr);
        const uint32_t length = record->ImageLength;  // packed fields: read by value
        const uint32_t reservedWord = record->ReservedWord;
        EXPECT_EQ(length, size);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), record->Image));
        // Bytes past the file length up to the end of the image area must be zero, so no earlier
        // content shows through.
        EXPECT_TRUE(AllZero(record->Image + size, QelPRM_IMAGE_AREA - size));
        EXPECT_TRUE(AllZero(record->Reserved, sizeof record->Reserved));
        EXPECT_EQ(reservedWord, 0u);
        // Each record QelReadPRM returns is released through QelFreePRM.
        QelFreePRM(record);
    }
}

TEST(PrmReader, RefusesWhatItCannotReadWhole) {
    TempDir dir;
    // One byte over the image area, the smallest file that cannot be held whole.
    dir.Write("long.prs", std::string(QelPRM_IMAGE_AREA + 1, 'x'));
    std::filesystem::create_directory(dir.PathOf("dir.prs"));
    // A named pipe is not a regular file; QelReadPRM has to return null for it.
    ASSERT_EQ(mkfifo(dir.PathOf("pipe.prs").c_str(), 0600), 0);
    const std::string paths[] = {
        dir.PathOf("long.prs"),  // no room in the record: a cut image would pass for another
        dir.PathOf("missing.prs"), dir.PathOf("dir.prs"), dir.PathOf("pipe.prs"),
        "/proc/self/mem",  // a regular file whose first read fails
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(QelReadPRM(path.c_str(), 0), nullptr);
    }
    EXPECT_EQ(QelReadPRM(nullptr, 0), nullptr);
    // Freeing a null record is expected to be accepted without effect.
    QelFreePRM(nullptr);
}

}  // namespace
}  // namespace qel::test
