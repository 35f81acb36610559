/*
 * Decides what OK or a double-click does on the stored-setting list in each mode, driven by
 * kRules. Each rule names the field that must be filled, the message shown when it is empty, the
 * step run on an acceptable row and when a declined question records kDeclined. Act applies the
 * rule, fills result_ and returns Close only when the step went through; otherwise Stay keeps the
 * dialog open. EditLabel and the empty-slot entry in Choose mode change the rows in inputs_, so
 * later actions see the edited names.
 */
#include "stored_set_list.h"

#include <algorithm>
#include <iterator>

#include "file_texts.h"

namespace qelshell {
namespace {

// Which of a row's names must be there before the mode's step runs.
enum class Needs { Nothing, SettingName, PrmName };
// What OK does on an acceptable row.
enum class Step { Choose, AskDelete, AskFetchPath, AskRegister };
// When a declined question leaves kDeclined as the number.
enum class DeclineMark { Never, OnDoubleClick, Always };

// One row of kRules per mode: the name the row must have, the message box shown when it is
// missing, the step OK runs and the decline marking.
struct ModeRule {
    StoredSetMode mode;
    Needs needs;
    FileText missingText;
    FileText missingCaption;
    BoxIcon missingIcon;
    Step step;
    DeclineMark decline;
};

// Choose needs a setting name, Delete and Fetch need a parameter name, and Register accepts even
// an empty slot.
constexpr ModeRule kRules[] = {
    {StoredSetMode::Choose, Needs::SettingName, FileText::InputSetName, FileText::WarningCaption,
     BoxIcon::Error, Step::Choose, DeclineMark::Never},
    {StoredSetMode::Delete, Needs::PrmName, FileText::SlotEmpty, FileText::DeleteCaption,
     BoxIcon::Information, Step::AskDelete, DeclineMark::OnDoubleClick},
    {StoredSetMode::Fetch, Needs::PrmName, FileText::SlotEmpty, FileText::FetchCaption,
     BoxIcon::Information, Step::AskFetchPath, DeclineMark::Never},
    {StoredSetMode::Register, Needs::Nothing, FileText::SlotEmpty, FileText::RegisterCaption,
     BoxIcon::Information, Step::AskRegister, DeclineMark::Always},
};

// A mode without a rule falls back to the first row, the Choose rule.
const ModeRule& RuleOf(StoredSetMode mode) {
    auto it = std::find_if(std::begin(kRules), std::end(kRules),
                           [mode](const ModeRule& rule) { return rule.mode == mode; });
    return it == std::end(kRules) ? kRules[0] : *it;
}

bool InRange(int row) {
    return row >= 0 && row < int(kStoredSetRows);
}

}  // namespace

// preselect is 1-based and becomes a 0-based row: 3 gives row 2, while 0 or anything above 8 gives
// -1, no selection.
StoredSetList::StoredSetList(StoredSetInputs inputs, Language language, MessageBoxes& boxes,
                             StoredSetAsks& asks)
    : inputs_(std::move(inputs)),
      language_(language),
      boxes_(boxes),
      asks_(asks),
      selected_(inputs_.preselect >= 1 && inputs_.preselect <= kStoredSetRows
                    ? int(inputs_.preselect) - 1
                    : -1) {}

// This is the index in the writer's parameter list; a name not in the list gives the list's
// length.
unsigned StoredSetList::PrmPosition(const std::string& prmName) const {
    auto it = std::find(inputs_.prmNames.begin(), inputs_.prmNames.end(), prmName);
    return unsigned(it - inputs_.prmNames.begin());
}

// The rows are 0-based but the result holds the 1-based number, so row 0 is reported as 1. Only
// the last edit is kept in result_.
void StoredSetList::EditLabel(int row, const std::string& text) {
    if (!InRange(row)) return;
    inputs_.rows[size_t(row)].settingName = text;
    result_.edited = true;
    result_.editedRow = unsigned(row) + 1;
    result_.editedText = text;
}

StoredSetList::Reply StoredSetList::Ok(int row) {
    // Row -1, no selection, asks the operator to choose a number.
    if (!InRange(row)) {
        boxes_.Show(BoxIcon::Error, TextOf(FileText::WarningCaption, language_),
                    TextOf(FileText::ChooseNumber, language_));
        return Reply::Stay;
    }
    return Act(row, false);
}

StoredSetList::Reply StoredSetList::DoubleClick(int row) {
    if (!InRange(row)) return Reply::Stay;
    selected_ = row;
    const StoredSetRow& shown = inputs_.rows[size_t(row)];
    // In Choose mode an empty slot opens the entry dialog instead of acting. If the entry is
    // cancelled the row stays empty.
    if (inputs_.mode == StoredSetMode::Choose && shown.settingName.empty()) {
        // An empty slot is named here and stays in the list for the OK that follows.
        SettingEntryInputs entry{true, inputs_.prmNames, {}};
        if (auto entered = asks_.EnterSetting(entry)) {
            inputs_.rows[size_t(row)] = StoredSetRow{entered->name, entered->prmName};
        }
        return Reply::Stay;
    }
    return Act(row, true);
}

StoredSetList::Reply StoredSetList::Act(int row, bool doubleClick) {
    const ModeRule& rule = RuleOf(inputs_.mode);
    const StoredSetRow& shown = inputs_.rows[size_t(row)];
    const unsigned number = unsigned(row) + 1;
    // Register's rule needs nothing, so missing is always false for it.
    const bool missing = (rule.needs == Needs::SettingName && shown.settingName.empty()) ||
                         (rule.needs == Needs::PrmName && shown.prmName.empty());
    if (missing) {
        boxes_.Show(rule.missingIcon, TextOf(rule.missingCaption, language_),
                    FormatText(TextOf(rule.missingText, language_), int(number)));
        return Reply::Stay;
    }
    // Register marks every declined question, Delete only those reached by a double-click, and
    // Choose and Fetch never do.
    const bool markDeclined = rule.decline == DeclineMark::Always ||
                              (rule.decline == DeclineMark::OnDoubleClick && doubleClick);
    const auto confirmed = [&](FileText question, FileText caption) {
        const bool yes = boxes_.Confirm(
            BoxIcon::Question, TextOf(caption, language_),
            FormatText(TextOf(question, language_), shown.settingName.c_str(), int(number)));
        // A decline still returns Stay, so the kDeclined number stays in result_ until a later
        // accepted action overwrites it.
        if (!yes && markDeclined) result_.number = kDeclined;
        return yes;
    };
    switch (rule.step) {
        case Step::Choose:
            result_.settingName = shown.settingName;
            result_.prmName = shown.prmName;
            result_.prmPosition = PrmPosition(shown.prmName);
            break;
        case Step::AskDelete:
            if (!confirmed(FileText::DeleteQuestion, FileText::DeleteCaption)) return Reply::Stay;
            break;
        case Step::AskFetchPath: {
            auto path = asks_.SettingSavePath();
            // A cancelled or empty path keeps the list open and writes nothing to result_.
            if (!path || path->empty()) return Reply::Stay;
            result_.fetchPath = *path;
            break;
        }
        case Step::AskRegister:
            // The default slot is refused before any question: with defaultNumber 2, row 1 (number
            // 2) gets the warning.
            if (inputs_.defaultExists && number == inputs_.defaultNumber) {
                boxes_.Show(
                    BoxIcon::Warning, TextOf(FileText::RegisterRefusedCaption, language_),
                    FormatText(TextOf(FileText::DefaultNotOverwritten, language_), int(number)));
                return Reply::Stay;
            }
            if (!confirmed(FileText::RegisterQuestion, FileText::RegisterCaption)) {
                return Reply::Stay;
            }
            break;
    }
    // The number is set only on this path, when the dialog closes.
    result_.number = number;
    return Reply::Close;
}

}  // namespace qelshell
