/*
 * Shows the transfer commands' dialogs parented to the window. Chosen paths are converted to the
 * local 8-bit file-name encoding before they leave Qt. Delayed calls run through a single-shot
 * timer tied to the window.
 */
#include "qt_transfer_host.h"

#include <QCoreApplication>
#include <QTimer>

#include "firmware_template.h"
#include "program_file_dialog.h"
#include "socket_choice_dialog.h"

namespace qelshell {
namespace {

std::string Local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace

std::optional<ProgramFileChoice> QtTransferHost::ChooseProgramFile(
    const std::vector<FileFilter>& filters) {
    ProgramFileDialog dialog(filters, window_);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // Only the first selected file is used, paired with the security box's state, which is read
    // after the dialog has closed.
    return ProgramFileChoice{Local(dialog.selectedFiles().first()), dialog.security()};
}

std::optional<SocketFlags> QtTransferHost::ChooseSockets(const SocketFlags& offered) {
    SocketChoiceDialog dialog(offered, window_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.chosen();
}

void QtTransferHost::After(int milliseconds, std::function<void()> then) {
    // With the window as context object, the call is dropped if the window is destroyed before the
    // time runs out.
    QTimer::singleShot(milliseconds, window_, std::move(then));
}

std::vector<std::string> QtTransferHost::DataFolders() {
    return PackageDataFolders(Local(QCoreApplication::applicationDirPath()), variant_.product);
}

}  // namespace qelshell
