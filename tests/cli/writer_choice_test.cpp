// Choosing a writer from the library's listing: never "the first one found" when the choice is
// open, and never a writer of the other program.
#include "writer_choice.h"

#include <gtest/gtest.h>

namespace qelcli {
namespace {

WriterEntry Entry(WriterEntry::Kind kind, std::string name, std::string serial, bool usable) {
    WriterEntry entry;
    entry.kind = kind;
    entry.name = std::move(name);
    entry.serial = std::move(serial);
    entry.usable = usable;
    entry.libraryName = kind == WriterEntry::Kind::kUsb ? entry.serial : entry.name;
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
        const char* chosen;       // nullptr: a fault with `exit`
        const char* libraryName;  // what the library is asked to open
        ExitCode exit;
    };
    const Case cases[] = {
        {{gang1, single}, "", "g1", "g1", ExitCode::kOk},
        {{gang1, gang2}, "", nullptr, nullptr, ExitCode::kBadInput},  // ambiguous
        {{gang1, gang2}, "g2", "g2", "g2", ExitCode::kOk},
        {{gang1, gang2}, "S1", "g1", "g1", ExitCode::kOk},               // by serial number
        {{gang1, single}, "s1", nullptr, nullptr, ExitCode::kBadInput},  // the other program's
        {{gang1, single}, "S3", nullptr, nullptr, ExitCode::kBadInput},
        {{single}, "", nullptr, nullptr, ExitCode::kLinkFailure},  // nothing usable attached
        {{}, "", nullptr, nullptr, ExitCode::kLinkFailure},
        // USB and virtual writers alike, and any of several USB writers.
        {{usb1, gang1}, "g1", "g1", "g1", ExitCode::kOk},
        {{usb1, gang1}, "usb:U1", "usb:U1", "U1", ExitCode::kOk},
        {{usb1, usb2}, "U2", "usb:U2", "U2", ExitCode::kOk},
        {{usb1, usb2}, "", nullptr, nullptr, ExitCode::kBadInput},
        // Not listed: left to the library, which answers for it.
        {{gang1}, "g3", "g3", "g3", ExitCode::kOk},
        {{gang1}, "usb:U9", "usb:U9", "U9", ExitCode::kOk},
        {{Entry(K::kVirtual, "x", "", true), Entry(K::kVirtual, "y", "", true)},
         "",
         nullptr,
         nullptr,
         ExitCode::kBadInput},
    };
    for (const Case& c : cases) {
        auto choice = ChooseWriter(c.writers, c.wanted, kGangCli, Language::kEnglish);
        if (c.chosen) {
            ASSERT_TRUE(std::holds_alternative<WriterEntry>(choice)) << c.wanted;
            EXPECT_EQ(std::get<WriterEntry>(choice).name, c.chosen);
            EXPECT_EQ(std::get<WriterEntry>(choice).libraryName, c.libraryName);
        } else {
            ASSERT_TRUE(std::holds_alternative<ChoiceFault>(choice)) << c.wanted;
            EXPECT_EQ(std::get<ChoiceFault>(choice).exit, c.exit) << c.wanted;
            EXPECT_FALSE(std::get<ChoiceFault>(choice).text.empty());
        }
    }
}

}  // namespace
}  // namespace qelcli
