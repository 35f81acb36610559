// The program-file chooser: the file-open dialog with the check box "ｾｷｭﾘﾃｨ" under its file
// list. After it closes, security() tells whether the box was ticked.
#pragma once

#include <QFileDialog>

#include "transfer_host.h"

class QCheckBox;

namespace qelshell {

// A chooser's filter line as Qt takes it: the stored text, with its patterns separated by
// blanks inside the parentheses ("Hex files(*.hex *.s)").
QString QtFilterOf(const FileFilter& filter);
QStringList QtFiltersOf(const std::vector<FileFilter>& filters);

class ProgramFileDialog final : public QFileDialog {
    Q_OBJECT
  public:
    ProgramFileDialog(const std::vector<FileFilter>& filters, QWidget* parent = nullptr);
    bool security() const;
    QCheckBox* securityBox() const { return security_; }

  private:
    QCheckBox* security_;
};

}  // namespace qelshell
