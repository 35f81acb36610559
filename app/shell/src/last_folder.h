// The folder the operator last chose a file in during this run. Every file chooser of the window
// opens there, so a second download, a setting file next to its image or a saved log start where
// the operator just was; the first chooser opens in the working directory.
#pragma once

#include <QString>

class QFileDialog;

namespace qelshell {

QString LastFolder();
// Remembers the folder of a chosen file (an absolute or working-directory-relative path).
void RememberFolderOf(const QString& chosenFile);
// Opens the dialog in the last folder and remembers the folder of what the operator chooses in it.
void FollowLastFolder(QFileDialog& dialog);

}  // namespace qelshell
