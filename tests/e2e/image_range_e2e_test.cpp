// An image whose data lies outside the default setting's range is stored with a warning that
// names both ranges; an image inside it gets none.
#include "cli_fixture.h"

namespace e2e {
namespace {

class ImageRangeTest : public CliTest {};

TEST_F(ImageRangeTest, ADownloadOutsideTheSettingsRangeWarnsAndNamesTheRange) {
    SeedDemoWriter();  // family1.set: 0000..3FFF
    StartWriter();
    struct Case {
        size_t size;
        bool warned;
    };
    const Case cases[] = {{0x4000, false}, {0x8000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string image = WriteImage("range.hex", c.size);
        CliOutput download = Kestrin({"image", "download", image});
        EXPECT_EQ(download.exit, 0) << download.out;
        const auto notes = download.Events("note");
        ASSERT_EQ(notes.size(), c.warned ? 1u : 0u) << download.out;
        if (c.warned) {
            const std::string text = notes[0]->at("text").get<std::string>();
            EXPECT_NE(text.find("00000000-00003FFF"), std::string::npos) << text;
        }
    }
}

}  // namespace
}  // namespace e2e
