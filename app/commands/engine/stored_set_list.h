// The stored-setting list: the writer's eight setting slots, shown to choose one, delete one,
// fetch one into a file or register (send) into one. Only the operator's choice is collected and
// checked here; the window shows the rows and calls Ok / DoubleClick / Click / EditLabel.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "language.h"
#include "message_boxes.h"
#include "setting_entry.h"

namespace qelshell {

enum class StoredSetMode { Choose = 1, Delete = 2, Fetch = 3, Register = 4 };

inline constexpr unsigned kStoredSetRows = 8;
inline constexpr unsigned kDeclined = 255;  // the operator declined the confirmation

struct StoredSetRow {
    std::string settingName;
    std::string prmName;  // empty: the slot holds no setting
};

struct StoredSetInputs {
    StoredSetMode mode = StoredSetMode::Choose;
    std::array<StoredSetRow, kStoredSetRows> rows;
    bool defaultExists = false;
    unsigned defaultNumber = 0;         // 1..8
    std::vector<std::string> prmNames;  // the writer's parameter files
    unsigned preselect = 0;             // 1..8, 0: none
};

struct StoredSetResult {
    unsigned number = 0;  // 1..8; kDeclined after a declined confirmation
    std::string settingName;
    std::string prmName;
    unsigned prmPosition = 0;  // in the parameter list; its length when not there
    std::string fetchPath;     // Fetch: the file to write
    bool edited = false;       // a name was edited in place
    unsigned editedRow = 0;    // 1..8
    std::string editedText;
};

// What the list asks the operator besides message boxes.
class StoredSetAsks {
  public:
    virtual ~StoredSetAsks() = default;
    // Fetch: the .set file to write; nullopt when the operator cancelled.
    virtual std::optional<std::string> SettingSavePath() = 0;
    // Choose, on an empty slot: the setting-file entry dialog.
    virtual std::optional<SettingEntry> EnterSetting(const SettingEntryInputs& inputs) = 0;
};

class StoredSetList {
  public:
    enum class Reply { Stay, Close };

    StoredSetList(StoredSetInputs inputs, Language language, MessageBoxes& boxes,
                  StoredSetAsks& asks);

    // `row` 0-based; -1 when none is selected.
    Reply Ok(int row);
    Reply DoubleClick(int row);
    void Click(int row) { selected_ = row; }
    // An in-place edit of a row's setting file name ended: the row shows and returns it.
    void EditLabel(int row, const std::string& text);

    int Selected() const { return selected_; }
    const StoredSetInputs& Inputs() const { return inputs_; }
    const StoredSetResult& Result() const { return result_; }

  private:
    Reply Act(int row, bool doubleClick);
    unsigned PrmPosition(const std::string& prmName) const;

    StoredSetInputs inputs_;
    Language language_;
    MessageBoxes& boxes_;
    StoredSetAsks& asks_;
    StoredSetResult result_;
    int selected_;
};

}  // namespace qelshell
