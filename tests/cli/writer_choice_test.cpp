// Finding virtual writers in a directory and choosing one: never "the first one found" when the
// choice is open, and never a writer the library would not open.
#include "writer_choice.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "writer_discovery.h"

namespace qelcli {
namespace {

namespace fs = std::filesystem;

class WriterDirectoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/qel-cli-writers-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    void AddWriter(const std::string& name, const char* description, const char* serial) {
        std::ofstream(dir_ / (name + ".sock"));
        if (description) std::ofstream(dir_ / (name + ".desc")) << description << "\n";
        if (serial) std::ofstream(dir_ / (name + ".serial")) << serial;
    }

    fs::path dir_;
};

TEST_F(WriterDirectoryTest, ListsWritersInNameOrderWithTheirTexts) {
    AddWriter("b-gang", "Application Kestrin-01", "SERIAL-B");
    AddWriter("a-single", "Application Dovelin-01", "SERIAL-A-THAT-IS-TOO-LONG");
    AddWriter("c-nodesc", nullptr, "X");  // the library skips it too
    AddWriter("d-noserial", "Application Kestrin-01", nullptr);
    std::ofstream(dir_ / "e.desc") << "Application Kestrin-01";  // no socket

    const auto writers = ListVirtualWriters(dir_, kGangCli);
    ASSERT_EQ(writers.size(), 3u);
    EXPECT_EQ(writers[0].name, "a-single");
    EXPECT_FALSE(writers[0].usable);
    EXPECT_EQ(writers[0].serial, "SERIAL-A-THAT-IS");  // at most 16 characters
    EXPECT_EQ(writers[1].name, "b-gang");
    EXPECT_EQ(writers[1].description, "Application Kestrin-01");
    EXPECT_TRUE(writers[1].usable);
    EXPECT_EQ(writers[2].name, "d-noserial");
    EXPECT_EQ(writers[2].serial, "");
    EXPECT_TRUE(ListVirtualWriters(dir_ / "absent", kGangCli).empty());
}

WriterEntry Entry(WriterEntry::Kind kind, std::string name, std::string serial, bool usable) {
    WriterEntry entry;
    entry.kind = kind;
    entry.name = std::move(name);
    entry.serial = std::move(serial);
    entry.usable = usable;
    return entry;
}

TEST(WriterChoice, OnlyAnUnambiguousUsableWriterIsChosen) {
    using K = WriterEntry::Kind;
    const WriterEntry gang1 = Entry(K::kVirtual, "g1", "S1", true);
    const WriterEntry gang2 = Entry(K::kVirtual, "g2", "S2", true);
    const WriterEntry single = Entry(K::kVirtual, "s1", "S3", false);
    const WriterEntry usb1 = Entry(K::kUsb, "usb:U1", "U1", true);
    const WriterEntry usb2 = Entry(K::kUsb, "usb:U2", "U2", true);
    struct Case {
        std::vector<WriterEntry> writers;
        std::string wanted;
        const char* chosen;  // nullptr: a fault with `exit`
        ExitCode exit;
    };
    const Case cases[] = {
        {{gang1, single}, "", "g1", ExitCode::kOk},
        {{gang1, gang2}, "", nullptr, ExitCode::kBadInput},  // ambiguous
        {{gang1, gang2}, "g2", "g2", ExitCode::kOk},
        {{gang1, gang2}, "S1", "g1", ExitCode::kOk},  // by serial number
        {{gang1, gang2}, "g3", nullptr, ExitCode::kBadInput},
        {{gang1, single}, "s1", nullptr, ExitCode::kBadInput},  // not this program's writer
        {{single}, "", nullptr, ExitCode::kLinkFailure},        // nothing usable attached
        {{}, "", nullptr, ExitCode::kLinkFailure},
        {{usb1, gang1}, "g1", nullptr, ExitCode::kBadInput},  // the USB writer would be opened
        {{usb1, gang1}, "usb:U1", "usb:U1", ExitCode::kOk},
        {{usb1, usb2}, "U2", nullptr, ExitCode::kBadInput},  // only the first USB one opens
        {{Entry(K::kVirtual, "x", "", true), Entry(K::kVirtual, "y", "", true)},
         "",
         nullptr,
         ExitCode::kBadInput},
    };
    for (const Case& c : cases) {
        auto choice = ChooseWriter(c.writers, c.wanted, kGangCli, Language::kEnglish);
        if (c.chosen) {
            ASSERT_TRUE(std::holds_alternative<WriterEntry>(choice)) << c.wanted;
            EXPECT_EQ(std::get<WriterEntry>(choice).name, c.chosen);
        } else {
            ASSERT_TRUE(std::holds_alternative<ChoiceFault>(choice)) << c.wanted;
            EXPECT_EQ(std::get<ChoiceFault>(choice).exit, c.exit) << c.wanted;
            EXPECT_FALSE(std::get<ChoiceFault>(choice).text.empty());
        }
    }
}

TEST_F(WriterDirectoryTest, ThePrivateDirectoryHoldsOnlyTheChosenWriterAndGoesAway) {
    AddWriter("one", "Application Kestrin-01", "S1");
    AddWriter("two", "Application Kestrin-01", "S2");
    const auto writers = ListVirtualWriters(dir_, kGangCli);
    ASSERT_EQ(writers.size(), 2u);
    const char* before = std::getenv("QEL_WRITER_DIR");
    const std::string saved = before ? before : "";
    fs::path privateDir;
    {
        WriterDirectoryScope scope;
        ASSERT_FALSE(scope.Prepare(writers[1]));
        privateDir = std::getenv("QEL_WRITER_DIR");
        EXPECT_NE(privateDir, dir_);
        const auto seen = ListVirtualWriters(privateDir, kGangCli);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].name, "two");
        EXPECT_EQ(seen[0].serial, "S2");
    }
    EXPECT_FALSE(fs::exists(privateDir));
    if (before)
        ::setenv("QEL_WRITER_DIR", saved.c_str(), 1);
    else
        ::unsetenv("QEL_WRITER_DIR");
}

}  // namespace
}  // namespace qelcli
