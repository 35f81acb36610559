// The window's commands that move parameter and setting files between the PC and the writer,
// and the single writer's log history: each asks the operator through FileDialogs and
// MessageBoxes, checks the file with the front-end layer, fills the session and sends the
// request through the engine; Finished completes what a request leaves to do (the fetched
// file written, the dialog that follows, the request that follows).
#pragma once

#include <commands/request_table.h>
#include <devctl/qel.h>

#include <optional>
#include <string>

#include "file_dialogs.h"
#include "language.h"
#include "message_boxes.h"
#include "shell_variant.h"

namespace qelshell {

class SessionEngine;

// A setting file's name with its extension forced to ".set": appended when the file name has
// no dot, else everything after its last dot replaced. Dots in folder names do not count.
std::string WithSetExtension(const std::string& path);

// The stored-setting list's rows and default from the writer's lists in the session.
StoredSetInputs StoredSetInputsOf(const SessionBlock& session, StoredSetMode mode);

class FileCommands {
  public:
    FileCommands(const ShellVariant& variant, Language language, SessionEngine& engine,
                 MessageBoxes& boxes, FileDialogs& dialogs);

    void RegisterParameterFile();
    void DownloadSetting();
    void UploadSetting();
    void DeleteSetting();
    void ShowLogHistory();  // single writer
    void UseDialogs(FileDialogs& dialogs) { dialogs_ = &dialogs; }

    // A request of the session completed; returns the request to send next.
    std::optional<qel::commands::RequestKind> Finished(qel::commands::RequestKind kind);

  private:
    void WriteFetchedSetting();
    void Show(BoxIcon icon, const std::string& text);

    const ShellVariant& variant_;
    Language language_;
    SessionEngine& engine_;
    MessageBoxes& boxes_;
    FileDialogs* dialogs_;

    bool reRegister_ = false;       // the parameter file sent replaces the setting's own
    bool setupAfterStart_ = false;  // its start's completion leads to the set-up step
    bool logAfterStart_ = false;    // the log information follows the start
    std::string fetchPath_;         // where the fetched setting file goes
};

}  // namespace qelshell
