// The stored-setting list's rules: which click in which mode chooses, asks, refuses or stays.
#include "stored_set_list.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "support/scripted_boxes.h"

namespace qelshell {
namespace {

using Boxes = testing::ScriptedBoxes;

// Scripted answers to the list's two questions. It counts the save-path requests and records
// whether the entry dialog offered a parameter list.
class Asks final : public StoredSetAsks {
  public:
    // An empty optional plays the user cancelling the save dialog;
    // FetchCancelledInTheSaveDialogStaysOpen relies on it.
    std::optional<std::string> SettingSavePath() override {
        ++pathAsked;
        return path;
    }
    // It records the offer flag before answering, so a test can check the flag even when the
    // returned entry is empty.
    std::optional<SettingEntry> EnterSetting(const SettingEntryInputs& inputs) override {
        entryOffered = inputs.offerPrmList;
        return entry;
    }
    std::optional<std::string> path;
    std::optional<SettingEntry> entry;
    int pathAsked = 0;
    bool entryOffered = false;
};

// Slot 1 (default) and 3 hold settings; slot 2 has a name but no parameter file; the rest empty.
StoredSetInputs Inputs(StoredSetMode mode) {
    StoredSetInputs inputs;
    inputs.mode = mode;
    inputs.rows[0] = {"LINE-A", "QF1 SAMPLE"};
    inputs.rows[1] = {"ORPHAN", ""};
    inputs.rows[2] = {"LINE-C", "QF2 SAMPLE"};
    inputs.defaultExists = true;
    // Rows are 0-based while numbers are 1-based, so the default setting is in row 0.
    inputs.defaultNumber = 1;
    // The order of this list gives prmPosition: "QF2 SAMPLE" is at position 1.
    inputs.prmNames = {"QF1 SAMPLE", "QF2 SAMPLE"};
    return inputs;
}

// One click scenario. The row is 0-based and the expected number is 1-based; for example, row 2
// gives number 3.
struct Case {
    const char* name;
    StoredSetMode mode;
    bool doubleClick;
    int row;  // 0-based, -1 none
    bool answer;
    StoredSetList::Reply reply;
    unsigned number;    // result number afterwards
    const char* shown;  // the message shown, "" none
    const char* asked;  // the question asked, "" none
};

class StoredSetRules : public ::testing::TestWithParam<Case> {};

// Each case gets a fresh list, boxes and asks, so the first shown and first asked messages belong
// to that click alone. Messages are recorded as "title|text".
TEST_P(StoredSetRules, Apply) {
    const Case& c = GetParam();
    Boxes boxes{true};
    boxes.answer = c.answer;
    Asks asks;
    // A save path is always given here, so Fetch cases reach their result instead of stopping at a
    // cancelled save dialog.
    asks.path = "/tmp/out.set";
    StoredSetList list(Inputs(c.mode), Language::English, boxes, asks);
    const auto reply = c.doubleClick ? list.DoubleClick(c.row) : list.Ok(c.row);
    EXPECT_EQ(reply, c.reply);
    EXPECT_EQ(list.Result().number, c.number);
    EXPECT_EQ(boxes.shown.empty() ? std::string() : boxes.shown.front(), c.shown);
    EXPECT_EQ(boxes.asked.empty() ? std::string() : boxes.asked.front(), c.asked);
}

using R = StoredSetList::Reply;
constexpr auto kChoose = StoredSetMode::Choose;
constexpr auto kDelete = StoredSetMode::Delete;
constexpr auto kFetch = StoredSetMode::Fetch;
constexpr auto kRegister = StoredSetMode::Register;

// The Delete cases show that a declined question leaves the number at 0 after Ok but at kDeclined
// after a double click. RegisterOnEmptyRow asks with an empty name, which leaves two spaces before
// [08].
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredSetRules,
    ::testing::Values(
        Case{"OkWithoutRow", kDelete, false, -1, true, R::Stay, 0, "Warning|Choose a number", ""},
        Case{"ChooseNamedRow", kChoose, false, 2, true, R::Close, 3, "", ""},
        Case{"ChooseUnnamedRow", kChoose, false, 4, true, R::Stay, 0, "Warning|Input SET filename",
             ""},
        Case{"DeleteEmptyRow", kDelete, false, 1, true, R::Stay, 0,
             "SET File Delete| [02] a doesn't exist ", ""},
        Case{"DeleteConfirmed", kDelete, false, 2, true, R::Close, 3, "",
             "SET File Delete|May I delete LINE-C [03] ?"},
        Case{"DeleteDeclinedByOk", kDelete, false, 2, false, R::Stay, 0, "",
             "SET File Delete|May I delete LINE-C [03] ?"},
        Case{"DeleteDeclinedByDoubleClick", kDelete, true, 2, false, R::Stay, kDeclined, "",
             "SET File Delete|May I delete LINE-C [03] ?"},
        Case{"FetchEmptyRow", kFetch, true, 5, true, R::Stay, 0,
             "SET File Uoload| [06] a doesn't exist ", ""},
        Case{"FetchToPath", kFetch, true, 0, true, R::Close, 1, "", ""},
        Case{"RegisterOnDefaultRefused", kRegister, false, 0, true, R::Stay, 0,
             "SET file Registration |[01] It can't be overwritten to Default SET file", ""},
        Case{"RegisterOnEmptyRowAsksWithEmptyName", kRegister, false, 7, true, R::Close, 8, "",
             "SET File Registration|May I overwrite it to  [08] ?"},
        Case{"RegisterDeclined", kRegister, false, 2, false, R::Stay, kDeclined, "",
             "SET File Registration|May I overwrite it to LINE-C [03] ?"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The refusal follows defaultNumber, not the row's contents. Row 4 is number 5, an empty row, and
// it is still refused while a default exists.
TEST(StoredSetList, RegisterOnDefaultRowIsRefusedWhateverItHoldsButNotWithoutDefault) {
    Boxes boxes{true};
    Asks asks;
    StoredSetInputs inputs = Inputs(StoredSetMode::Register);
    inputs.defaultNumber = 5;  // an empty row
    StoredSetList list(inputs, Language::Japanese, boxes, asks);
    EXPECT_EQ(list.Ok(4), StoredSetList::Reply::Stay);
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The refusal is shown with the warning icon, and it is the only message shown.
    EXPECT_EQ(boxes.icons[0], BoxIcon::Warning);
    EXPECT_EQ(boxes.shown[0],
              "セッティングファイル登録|[05] デフォルトセッティングファイルへの上書きはできません");
    // The same boxes are reused, so the second list's question is read from the back of asked.
    inputs.defaultExists = false;
    StoredSetList noDefault(inputs, Language::Japanese, boxes, asks);
    EXPECT_EQ(noDefault.Ok(4), StoredSetList::Reply::Close);
    EXPECT_EQ(boxes.asked.back(), "セッティングファイル登録|[05]  へ上書きしてよろしいですか？");
}

// A declined double click leaves kDeclined in the result, but the list still takes a later click:
// Ok on row 0 then closes with number 1.
TEST(StoredSetList, DeclinedQuestionKeepsTheListForAnotherChoice) {
    Boxes boxes{true};
    Asks asks;
    StoredSetList list(Inputs(StoredSetMode::Delete), Language::English, boxes, asks);
    boxes.answer = false;
    EXPECT_EQ(list.DoubleClick(2), StoredSetList::Reply::Stay);
    EXPECT_EQ(list.Result().number, kDeclined);
    boxes.answer = true;
    EXPECT_EQ(list.Ok(0), StoredSetList::Reply::Close);
    EXPECT_EQ(list.Result().number, 1u);
}

// With no path set, the first Ok asks once and stays. Setting the path lets the same list close
// and report it as fetchPath.
TEST(StoredSetList, FetchCancelledInTheSaveDialogStaysOpen) {
    Boxes boxes{true};
    Asks asks;
    StoredSetList list(Inputs(StoredSetMode::Fetch), Language::English, boxes, asks);
    EXPECT_EQ(list.Ok(0), StoredSetList::Reply::Stay);
    EXPECT_EQ(asks.pathAsked, 1);
    asks.path = "/tmp/slot1.set";
    EXPECT_EQ(list.Ok(0), StoredSetList::Reply::Close);
    EXPECT_EQ(list.Result().fetchPath, "/tmp/slot1.set");
}

// prmPosition is the index of the row's parameter name in prmNames. A name that is not listed gets
// the list's length, 2 here.
TEST(StoredSetList, ChooseGivesNamesAndParameterPosition) {
    Boxes boxes{true};
    Asks asks;
    StoredSetInputs inputs = Inputs(StoredSetMode::Choose);
    inputs.rows[3] = {"STRAY", "NOT STORED"};
    StoredSetList list(inputs, Language::English, boxes, asks);
    ASSERT_EQ(list.Ok(2), StoredSetList::Reply::Close);
    EXPECT_EQ(list.Result().settingName, "LINE-C");
    EXPECT_EQ(list.Result().prmName, "QF2 SAMPLE");
    EXPECT_EQ(list.Result().prmPosition, 1u);
    StoredSetList stray(inputs, Language::English, boxes, asks);
    ASSERT_EQ(stray.Ok(3), StoredSetList::Reply::Close);
    EXPECT_EQ(stray.Result().prmPosition, 2u);  // not listed: the list's length
}

// A double click on an unnamed row opens the entry dialog with the parameter list offered, fills
// row 5 and stays open. A second double click on the now-named row closes with number 6.
TEST(StoredSetList, DoubleClickOnUnnamedRowEntersANameAndStaysOpen) {
    Boxes boxes{true};
    Asks asks;
    StoredSetList list(Inputs(StoredSetMode::Choose), Language::English, boxes, asks);
    asks.entry = SettingEntry{"NEW LINE", "QF2 SAMPLE"};
    EXPECT_EQ(list.DoubleClick(5), StoredSetList::Reply::Stay);
    EXPECT_TRUE(asks.entryOffered);
    EXPECT_EQ(list.Inputs().rows[5].settingName, "NEW LINE");
    EXPECT_EQ(list.Inputs().rows[5].prmName, "QF2 SAMPLE");
    // A named row is chosen by its double click.
    EXPECT_EQ(list.DoubleClick(5), StoredSetList::Reply::Close);
    EXPECT_EQ(list.Result().number, 6u);
    EXPECT_EQ(list.Result().settingName, "NEW LINE");
    EXPECT_TRUE(boxes.shown.empty());
}

// The edit of row 2 is the one returned: editedRow is 1-based (2 gives 3), and the chosen row's
// setting name becomes the edited text.
TEST(StoredSetList, LabelEditIsKeptAndReturned) {
    Boxes boxes{true};
    Asks asks;
    StoredSetList list(Inputs(StoredSetMode::Choose), Language::English, boxes, asks);
    list.EditLabel(2, "RENAMED");
    list.EditLabel(9, "IGNORED");
    ASSERT_EQ(list.Ok(2), StoredSetList::Reply::Close);
    EXPECT_TRUE(list.Result().edited);
    EXPECT_EQ(list.Result().editedRow, 3u);
    EXPECT_EQ(list.Result().editedText, "RENAMED");
    EXPECT_EQ(list.Result().settingName, "RENAMED");
}

// The name limit counts bytes, not characters. 32 bytes pass and 33 fail, even when the 33 bytes
// are fewer characters.
TEST(SettingEntry, NameLengthInBytes) {
    Boxes boxes{true};
    const SettingEntryInputs offered{true, {"QF1 SAMPLE", "QF2 SAMPLE"}, {}};
    const struct {
        std::string name;
        bool accepted;
    } cases[] = {
        {"", true},
        {std::string(32, 'A'), true},
        {std::string(33, 'A'), false},
        {std::string(10, 'A') + "\xe3\x82\xbb\xe3\x83\x83\xe3\x83\x88" + std::string(14, 'B'),
         false},  // 33 bytes, 27 characters
    };
    for (const auto& c : cases) {
        // Shown messages are cleared so each name is checked against its own single warning.
        boxes.shown.clear();
        // Position 1 picks "QF2 SAMPLE" from the offered names, which is the prmName expected on
        // acceptance.
        const auto entry = AcceptSettingEntry(offered, c.name, 1, Language::English, boxes);
        EXPECT_EQ(entry.has_value(), c.accepted) << c.name;
        if (entry) {
            EXPECT_EQ(entry->name, c.name);
            EXPECT_EQ(entry->prmName, "QF2 SAMPLE");
        } else {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0], "Warning|SET file name is to 32 bytes");
        }
    }
    // When no parameter list is offered, the entry comes back with an empty prmName even though
    // position 0 is passed.
    const auto notOffered =
        AcceptSettingEntry({false, {"QF1 SAMPLE"}, "OLD"}, "OLD", 0, Language::English, boxes);
    ASSERT_TRUE(notOffered);
    EXPECT_EQ(notOffered->prmName, "");
}

}  // namespace
}  // namespace qelshell
