#include "last_folder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace qelshell {
namespace {

// One folder for the whole program, not saved between runs: empty until the first choice.
QString& Remembered() {
    static QString folder;
    return folder;
}

}  // namespace

QString LastFolder() {
    const QString& folder = Remembered();
    // A folder removed since it was chosen would open an empty listing: fall back as at the start.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return QDir::currentPath();
    return folder;
}

void RememberFolderOf(const QString& chosenFile) {
    if (chosenFile.isEmpty()) return;
    Remembered() = QFileInfo(chosenFile).absolutePath();
}

void FollowLastFolder(QFileDialog& dialog) {
    dialog.setDirectory(LastFolder());
    QObject::connect(&dialog, &QDialog::accepted, &dialog, [&dialog] {
        const QStringList files = dialog.selectedFiles();
        if (!files.isEmpty()) RememberFolderOf(files.front());
    });
}

}  // namespace qelshell
