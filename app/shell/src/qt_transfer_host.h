// The transfer commands' own dialogs as the window shows them: the program-file chooser with
// its security box and the socket choice; the delayed call on the window's thread.
#pragma once

#include <QWidget>

#include "shell_variant.h"
#include "transfer_host.h"

namespace qelshell {

class QtTransferHost final : public TransferHost {
  public:
    QtTransferHost(const ShellVariant& variant, QWidget* window)
        : variant_(variant), window_(window) {}

    std::optional<ProgramFileChoice> ChooseProgramFile(
        const std::vector<FileFilter>& filters) override;
    std::optional<SocketFlags> ChooseSockets(const SocketFlags& offered) override;
    void After(int milliseconds, std::function<void()> then) override;
    std::vector<std::string> DataFolders() override;

  private:
    const ShellVariant& variant_;
    QWidget* window_;
};

}  // namespace qelshell
