// The single writer's log history dialog without its widgets: the texts it shows, the text it
// saves and its clear step. The dialog is opened on the log information's completion; when the
// operator cleared the log in it and leaves with OK, the writer's counters are cleared.
#pragma once

#include <commands/log_history.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "language.h"
#include "message_boxes.h"

namespace qelshell {

struct LogHistoryRowText {
    std::string number;   // "%03d", the newest event numbered highest
    std::string message;  // the target status text
};

class LogHistoryView {
  public:
    LogHistoryView(qel::commands::LogHistory log, Language language);

    std::string Heading() const;
    std::string OkCountText() const;  // "%6d"
    std::string NgCountText() const;
    std::string MessageColumn() const;
    std::vector<LogHistoryRowText> Rows() const;
    // Clear and save are offered while there is something to clear or save.
    bool ButtonsEnabled() const { return !log_.Empty(); }
    // What a save writes: the counts line, then one line per shown row (CR LF ends).
    std::string SaveText() const;

    // Asks; on OK the counts and rows are emptied and the log marked cleared.
    bool Clear(MessageBoxes& boxes);
    bool Cleared() const { return cleared_; }

    // Writes SaveText to `path` as a whole file; on failure the message names the path and
    // false is returned (an existing file is left as it was).
    bool Save(const std::filesystem::path& path, MessageBoxes& boxes,
              const std::string& caption) const;

  private:
    qel::commands::LogHistory log_;
    Language language_;
    bool cleared_ = false;
};

}  // namespace qelshell
