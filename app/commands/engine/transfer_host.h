// What the transfer commands need from the window besides the view, the message boxes and the
// file dialogs: the program-file chooser with its security box, the socket choice for reading,
// a delayed call and where the program lives. The Qt window implements it with its dialogs;
// tests answer it by script.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qelshell {

// One entry of a chooser's type list: the text shown and the name patterns it stands for.
struct FileFilter {
    std::string text;                   // e.g. "Hex files(*.hex;*.s)"
    std::vector<std::string> patterns;  // e.g. {"*.hex", "*.s"}
};

// The program-file chooser's answer: the file and whether "ｾｷｭﾘﾃｨ" was ticked.
struct ProgramFileChoice {
    std::string path;
    bool security = false;
};

// Per socket (0-based): offered (fitted) on the way in, chosen on the way out.
using SocketFlags = std::array<bool, 8>;

class TransferHost {
  public:
    virtual ~TransferHost() = default;
    // nullopt: the operator cancelled.
    virtual std::optional<ProgramFileChoice> ChooseProgramFile(
        const std::vector<FileFilter>& filters) = 0;
    // Sockets not offered cannot be chosen. nullopt: cancelled.
    virtual std::optional<SocketFlags> ChooseSockets(const SocketFlags& offered) = 0;
    // Calls `then` once on the window's thread after `milliseconds`, never from inside this call.
    virtual void After(int milliseconds, std::function<void()> then) = 0;
    // Folders searched, in order, for files the package ships beside the program (the template
    // firmware).
    virtual std::vector<std::string> DataFolders() = 0;
};

}  // namespace qelshell
