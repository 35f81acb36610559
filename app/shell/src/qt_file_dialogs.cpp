/*
 * Implements the file commands' dialogs as modal Qt dialogs over one parent window. Open and save
 * share a single helper, and the stored-set and log-history dialogs are built with the same
 * language and message boxes. Open, save and stored sets return an empty optional when their
 * dialog is not accepted.
 */
#include "qt_file_dialogs.h"

#include <QFileDialog>

#include "file_chooser.h"
#include "log_history_dialog.h"
#include "stored_set_dialog.h"

namespace qelshell {
namespace {

std::optional<std::string> Run(QWidget* parent, const FileChoice& choice, bool save) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Any name may be chosen, also to open: the setting file command forces the extension
    // itself and asks again when the file is not there.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QString::fromStdString(choice.filter));
    PrepareFileChooser(dialog);
    // An empty suffix leaves the default suffix unset, so no extension is added.
    if (!choice.suffix.empty()) dialog.setDefaultSuffix(QString::fromStdString(choice.suffix));
    // Cancel, or an accepted dialog with no selection, gives no name; otherwise the first selected
    // path is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

}  // namespace

std::optional<std::string> QtFileDialogs::OpenFile(const FileChoice& choice) {
    return Run(parent_, choice, false);
}

std::optional<std::string> QtFileDialogs::SaveFile(const FileChoice& choice) {
    return Run(parent_, choice, true);
}

std::optional<StoredSetResult> QtFileDialogs::StoredSets(const StoredSetInputs& inputs) {
    StoredSetDialog dialog(inputs, language_, boxes_, parent_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.result();
}

bool QtFileDialogs::LogHistory(const qel::commands::LogHistory& log) {
    LogHistoryDialog dialog(log, language_, boxes_, caption_, parent_);
    // The exec() result is not used: the answer is only what the dialog reports about clearing.
    dialog.exec();
    return dialog.ClearedAndAccepted();
}

}  // namespace qelshell
