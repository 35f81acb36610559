// What every file chooser of the window shares: it opens in the folder the operator last chose a
// file in, and it shows the names of the places and the size, kind and date columns uncut.
#pragma once

class QFileDialog;

namespace qelshell {

// Call after the dialog's mode and filters are set, before it is shown.
void PrepareFileChooser(QFileDialog& dialog);

}  // namespace qelshell
