// The log history dialog's texts, its save and its clear.
#include "log_history_view.h"

#include <commands/log_history.h>
#include <gtest/gtest.h>
#include <result_texts.h>
#include <setup/setting_layout.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "support/scripted_boxes.h"

namespace qelshell {
namespace {

namespace fs = std::filesystem;

using Boxes = testing::ScriptedBoxes;

// A session after a log information upload: OK and NG counts, history codes 1, 2, 3 ...
std::unique_ptr<SessionBlock> Session(uint32_t ok, uint32_t ng, uint8_t operation) {
    // The OK count goes in LogCounters[0] and the NG count in LogCounters[1]. The operation byte
    // picks the heading's leading word: 1 gives EPV, 2 Verify, 3 Erase, 4 Blank Check, and 0 gives
    // none.
    auto session = std::make_unique<SessionBlock>();
    session->LogCounters[0] = ok;
    session->LogCounters[1] = ng;
    session->SettingImage[qel::setup::set::kButtonOperation] = operation;
    // All 31 history slots hold codes 1 to 31, so every row can be matched to its slot. Row n of
    // the view shows the status text of code n.
    for (uint16_t i = 0; i < 31; ++i) session->LogInfo[i] = uint16_t(i + 1);
    return session;
}

// The file is read in binary so the CRLF line ends in a saved log compare byte for byte. A file
// that cannot be opened gives an empty string.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The row count follows the NG count, capped at 31 rows, and rows are numbered from the NG count
// down. For 40 NG, the first row is 040 and the last is 040 - 30 = 010. An NG count of 0xFFFFFFFF
// counts as negative and gives no rows. The buttons stay enabled because 7 OK remain. Only the
// all-zero session disables them.
TEST(LogHistoryView, CountsRowsAndHeading) {
    const struct {
        uint32_t ok, ng;
        uint8_t operation;
        size_t rows;
        const char* first;
        const char* last;
        const char* heading;
        bool buttons;
    } cases[] = {
        {12, 3, 1, 3, "003", "001", "EPV OK / NG Count : ", true},
        {0, 40, 2, 31, "040", "010", "Verify OK / NG Count : ", true},
        {7, 0xFFFFFFFF, 4, 0, "", "", "Blank Check OK / NG Count : ", true},  // negative NG: 0
        {0, 0, 0, 0, "", "", " OK / NG Count : ", false},
    };
    for (const auto& c : cases) {
        const auto session = Session(c.ok, c.ng, c.operation);
        LogHistoryView view(qel::commands::LogHistoryOf(*session), Language::English);
        const auto rows = view.Rows();
        ASSERT_EQ(rows.size(), c.rows) << c.ng;
        EXPECT_EQ(view.Heading(), c.heading);
        EXPECT_EQ(view.ButtonsEnabled(), c.buttons);
        // The count texts are right-aligned in six characters, as "     0" shows after a clear.
        EXPECT_EQ(view.OkCountText().size(), 6u);
        // An empty history has no front() or back() to compare.
        if (rows.empty()) continue;
        EXPECT_EQ(rows.front().number, c.first);
        EXPECT_EQ(rows.back().number, c.last);
        // The newest event first, with its status text.
        EXPECT_EQ(rows.front().message, qel::messages::TargetStatusText(1, true));
    }
    // Operation 3 in Japanese uses the 数 heading and the half-width message column title. Row 1
    // shows code 2, from LogInfo[1], in its Japanese text.
    const auto session = Session(5, 2, 3);
    LogHistoryView japanese(qel::commands::LogHistoryOf(*session), Language::Japanese);
    EXPECT_EQ(japanese.Heading(), "Erase  OK / NG  数 : ");
    EXPECT_EQ(japanese.MessageColumn(), "ﾒｯｾｰｼﾞ");
    EXPECT_EQ(japanese.Rows()[1].message, qel::messages::TargetStatusText(2, false));
}

TEST(LogHistoryView, SaveWritesTheWholeTextAndReplacesAnOlderFile) {
    const auto session = Session(9, 2, 1);
    LogHistoryView view(qel::commands::LogHistoryOf(*session), Language::English);
    // The saved heading drops the spaces around the slash. Each line ends in CRLF. The rows run
    // from the NG count down to 001, taking codes 1 and 2 in slot order.
    const std::string expected = "EPV OK/NG Count :  9 / 2 \r\n002 " +
                                 std::string(qel::messages::TargetStatusText(1, true)) +
                                 "\r\n001 " + qel::messages::TargetStatusText(2, true) + "\r\n";
    EXPECT_EQ(view.SaveText(), expected);
    // The process id keeps the folders of test runs that overlap apart.
    const fs::path dir = fs::temp_directory_path() / ("log-save-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "log.txt";
    // This older file is longer than the new text. A save that wrote over it in place, or added to
    // it, would leave extra bytes that the final compare catches.
    std::ofstream(file) << "an older, longer log that must not survive the save\n";
    // Every message the view displays is recorded in `shown`. A save that succeeds must display
    // none.
    Boxes boxes{true};
    ASSERT_TRUE(view.Save(file, boxes, "Dovelin"));
    ASSERT_TRUE(view.Save(file, boxes, "Dovelin"));  // saved twice: one block, not two
    EXPECT_EQ(Slurp(file), expected);
    EXPECT_TRUE(boxes.shown.empty());
    fs::remove_all(dir);
}

// An existing file whose folder takes no new file: a read-only folder (not for root), and a
// file of /proc, where nobody can create the temporary file next to it.
std::vector<fs::path> LockedFiles(const fs::path& dir) {
    // Root is not held back by folder permissions, so only /proc/version is tried when running as
    // root.
    std::vector<fs::path> files{"/proc/version"};
    if (geteuid() != 0) {
        fs::create_directories(dir);
        std::ofstream(dir / "kept.txt") << "kept";
        // Without write permission on the folder, nothing new can be created in it. The read and
        // execute bits keep kept.txt reachable, so Slurp can still read it.
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        files.push_back(dir / "kept.txt");
    }
    return files;
}

TEST(LogHistoryView, UnwritableFileIsNamedAndLeftAsItWas) {
    const auto session = Session(1, 1, 1);
    LogHistoryView view(qel::commands::LogHistoryOf(*session), Language::English);
    const fs::path dir = fs::temp_directory_path() / ("log-locked-" + std::to_string(getpid()));
    // For each locked file, the save must fail. It shows exactly one box, which names the path and
    // starts with the caption passed to Save, and the file's bytes stay as they were.
    for (const fs::path& file : LockedFiles(dir)) {
        const std::string before = Slurp(file);
        Boxes boxes{true};
        EXPECT_FALSE(view.Save(file, boxes, "Dovelin")) << file;
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].find(file.string()), std::string::npos) << boxes.shown[0];
        // rfind at position 0 tests for a prefix. A box's text is the caption, a bar, then the
        // message.
        EXPECT_EQ(boxes.shown[0].rfind("Dovelin|", 0), 0u);
        EXPECT_EQ(Slurp(file), before);
    }
    // Write permission is given back first, or remove_all could not delete kept.txt. The folder
    // does not exist when running as root.
    if (fs::exists(dir)) fs::permissions(dir, fs::perms::owner_all);
    fs::remove_all(dir);
}

// Answering No leaves both rows. Answering Yes empties the rows, resets both counts to zero and
// disables the buttons.
TEST(LogHistoryView, ClearAsksAndEmptiesOnlyOnOk) {
    const auto session = Session(4, 2, 1);
    LogHistoryView view(qel::commands::LogHistoryOf(*session), Language::English);
    Boxes boxes;
    boxes.answer = false;
    EXPECT_FALSE(view.Clear(boxes));
    EXPECT_FALSE(view.Cleared());
    EXPECT_EQ(view.Rows().size(), 2u);
    boxes.answer = true;
    EXPECT_TRUE(view.Clear(boxes));
    EXPECT_TRUE(view.Cleared());
    EXPECT_TRUE(view.Rows().empty());
    EXPECT_EQ(view.OkCountText(), "     0");
    EXPECT_EQ(view.NgCountText(), "     0");
    EXPECT_FALSE(view.ButtonsEnabled());
    // The question asked is recorded as its caption, a bar, then its text.
    EXPECT_EQ(boxes.asked.back(), "Log history information delete|May I delete it ?");
}

}  // namespace
}  // namespace qelshell
