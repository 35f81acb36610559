// Runs the setup dialog modally over the main window for the Setup command.
#pragma once

#include "file_dialogs.h"
#include "message_boxes.h"
#include "setup_command.h"

class QWidget;

namespace qelshell {

class QtSetupDialogRunner final : public SetupDialogRunner {
  public:
    QtSetupDialogRunner(QWidget* parent, MessageBoxes& boxes, FileDialogs& lists)
        : parent_(parent), boxes_(boxes), lists_(&lists) {}
    SetupDialogEnd RunSetupDialog(const SetupDialogInputs& inputs) override;
    void UseLists(FileDialogs& lists) { lists_ = &lists; }

  private:
    QWidget* parent_;
    MessageBoxes& boxes_;
    FileDialogs* lists_;
};

}  // namespace qelshell
