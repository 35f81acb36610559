/*
 * Builds the read-only open dialog used to pick a program file. The chooser's filters become Qt
 * filter lines, and a security check box is added as an extra row under Qt's own file dialog. The
 * caller runs exec() and then reads selectedFiles() and security() from the same object.
 */
#include "program_file_dialog.h"

#include <QCheckBox>
#include <QGridLayout>

#include "file_chooser.h"

namespace qelshell {

// Keeps the text before its last '(' and appends a fresh pattern list, so {"Hex files(*.hex)",
// {"*.hex", "*.s"}} gives "Hex files(*.hex *.s)". Text with no '(' is kept whole.
QString QtFilterOf(const FileFilter& filter) {
    QString text = QString::fromStdString(filter.text);
    const qsizetype open = text.lastIndexOf(QLatin1Char('('));
    if (open >= 0) text.truncate(open);
    QStringList patterns;
    for (const std::string& pattern : filter.patterns) patterns << QString::fromStdString(pattern);
    return text + QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QStringList QtFiltersOf(const std::vector<FileFilter>& filters) {
    QStringList list;
    for (const FileFilter& filter : filters) list << QtFilterOf(filter);
    return list;
}

ProgramFileDialog::ProgramFileDialog(const std::vector<FileFilter>& filters, QWidget* parent)
    : QFileDialog(parent), security_(new QCheckBox(QStringLiteral("ｾｷｭﾘﾃｨ"), this)) {
    // The extra box needs Qt's own dialog: a platform dialog has no room for it.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::ReadOnly, true);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilters(QtFiltersOf(filters));
    security_->setObjectName(QStringLiteral("securityBox"));
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        // The box goes into a new row spanning every column; if the layout is not a grid, the box
        // is not placed.
        grid->addWidget(security_, grid->rowCount(), 0, 1, grid->columnCount());
    }
    PrepareFileChooser(*this);
}

bool ProgramFileDialog::security() const {
    return security_->isChecked();
}

}  // namespace qelshell
