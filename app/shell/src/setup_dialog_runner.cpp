/*
 * Builds a fresh SetupDialog for each call, runs it modally and returns how it ended.
 */
#include "setup_dialog_runner.h"

#include "setup_dialog.h"

namespace qelshell {

SetupDialogEnd QtSetupDialogRunner::RunSetupDialog(const SetupDialogInputs& inputs) {
    SetupDialog dialog(inputs, boxes_, *lists_, parent_);
    dialog.exec();
    return dialog.end();
}

}  // namespace qelshell
