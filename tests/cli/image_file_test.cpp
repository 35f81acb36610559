// Image files refused by the loader: the command line carries the loader's code and says where
// the fault is.
#include "image_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "devctl/qel.h"

namespace qelcli {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each test gets its own fresh directory from mkdtemp under /tmp, and TearDown removes it with
// everything in it.
class ImageFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/qel-cli-image-XXXXXX";
        // mkdtemp fills in the XXXXXX in place, so pattern then names the new directory; a null
        // result stops the test.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Every call writes the same image.hex, replacing what the previous case left, and returns its
    // path as a string.
    std::string Write(const std::string& content) const {
        const fs::path file = dir_ / "image.hex";
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

    fs::path dir_;
};

TEST_F(ImageFileTest, RefusedFilesCarryTheLoadersCodeAndSayWhere) {
    const std::string data = ":0400100001020304E2\n";
    // Appended after the records of several cases; on its own it is the no-data case.
    const std::string eof = ":00000001FF\n";
    struct Case {
        const char* name;
        std::string content;
        uint32_t code;
        const char* english;   // part of the English text
        const char* japanese;  // part of the Japanese text
    };
    const Case cases[] = {
        {"data beyond 8 MiB", ":0200000400807A\n" + data + eof, QelHEX_ADDRESS, "(line 2)",
         "（2 行目）"},
        {"checksum", ":0400100001020304E3\n" + eof, QelHEX_CHECKSUM, "(line 1)", "（1 行目）"},
        {"comment line", data + "; comment\n" + eof, QelHEX_MALFORMED, "line 2 is neither blank",
         "2 行目は空行でも"},
        {"S-records that stop", "S107001001020304DE\n", QelHEX_MALFORMED,
         "without a termination record (S7, S8 or S9) and without an S5/S6 count", "S7、S8、S9"},
        {"count that does not match", "S107001001020304DE\nS5030002FA\n", QelHEX_MALFORMED,
         "count record on line 2 does not match", "2 行目のカウントレコード"},
        {"no data", eof, QelHEX_NO_DATA, "no data record", "データレコードがありません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.content);
        // Each case is loaded once per language. The code must match both times, and each text
        // must contain the part for its own language.
        for (const auto& [language, part] : {std::pair{Language::kEnglish, c.english},
                                             std::pair{Language::kJapanese, c.japanese}}) {
            auto loaded = LoadImageFile(path, 0, 10s, language);
            // The assert stops this case at the first load that did not fail, before std::get
            // would throw.
            ASSERT_TRUE(std::holds_alternative<LoadFailure>(loaded));
            const LoadFailure& failure = std::get<LoadFailure>(loaded);
            EXPECT_EQ(failure.code, c.code);
            // The full text is printed when the part is not found.
            EXPECT_NE(failure.text.find(part), std::string::npos) << failure.text;
        }
    }
}

// A file that does not exist fails with code 0, the value for no loader code.
TEST_F(ImageFileTest, AFileThatCannotBeLoadedAtAllHasNoLoaderCode) {
    auto loaded = LoadImageFile((dir_ / "missing.hex").string(), 0, 10s, Language::kEnglish);
    ASSERT_TRUE(std::holds_alternative<LoadFailure>(loaded));
    EXPECT_EQ(std::get<LoadFailure>(loaded).code, 0u);
}

}  // namespace
}  // namespace qelcli
