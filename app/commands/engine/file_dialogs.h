// The dialogs the file commands open, as an interface: the window implements it with Qt file
// dialogs and its own list and log dialogs; tests answer it by script.
#pragma once

#include <commands/log_history.h>

#include <optional>
#include <string>

#include "stored_set_list.h"

namespace qelshell {

struct FileChoice {
    std::string filter;   // "Setting files(*.set)"
    std::string pattern;  // "*.set"
    std::string suffix;   // added to a saved name without one ("set"); empty for opening
};

class FileDialogs {
  public:
    virtual ~FileDialogs() = default;
    // The chosen path; nullopt when the operator cancelled.
    virtual std::optional<std::string> OpenFile(const FileChoice& choice) = 0;
    virtual std::optional<std::string> SaveFile(const FileChoice& choice) = 0;
    // The stored-setting list; nullopt when it was cancelled.
    virtual std::optional<StoredSetResult> StoredSets(const StoredSetInputs& inputs) = 0;
    // The log history dialog; true when the log was cleared in it and it was left with OK.
    virtual bool LogHistory(const qel::commands::LogHistory& log) = 0;
};

}  // namespace qelshell
