/*
 * Lets the operator type a setting file name and, when offered, pick a parameter file from a list.
 * OK hands both to AcceptSettingEntry, and the dialog closes only when that returns an entry,
 * which entry() then holds.
 */
#include "setting_entry_dialog.h"

#include "ui_setting_entry_dialog.h"

namespace qelshell {

SettingEntryDialog::SettingEntryDialog(SettingEntryInputs inputs, Language language,
                                       MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent),
      inputs_(std::move(inputs)),
      language_(language),
      boxes_(boxes),
      ui_(std::make_unique<Ui::SettingEntryDialog>()) {
    ui_->setupUi(this);
    connect(ui_->buttons, &QDialogButtonBox::accepted, this, &SettingEntryDialog::accept);
    connect(ui_->buttons, &QDialogButtonBox::rejected, this, &SettingEntryDialog::reject);
    for (const std::string& name : inputs_.prmNames) {
        ui_->prmList->addItem(QString::fromStdString(name));
    }
    if (inputs_.offerPrmList) {
        // With the list offered, the first parameter file starts chosen; an empty list leaves
        // index -1, which AcceptSettingEntry receives as is.
        ui_->prmList->setCurrentIndex(inputs_.prmNames.empty() ? -1 : 0);
    } else {
        // Without the list, the name field starts from the current name. The disabled list's index
        // is still passed on accept.
        ui_->prmList->setEnabled(false);
        ui_->nameEdit->setText(QString::fromStdString(inputs_.currentName));
    }
    // Room for a full 32-character name.
    ui_->nameEdit->setMinimumWidth(fontMetrics().horizontalAdvance(QString(34, QLatin1Char('n'))));
}

SettingEntryDialog::~SettingEntryDialog() = default;

void SettingEntryDialog::accept() {
    // Each OK press overwrites entry_, so a refused attempt leaves it empty rather than holding an
    // earlier result, and the dialog stays open.
    entry_ = AcceptSettingEntry(inputs_, ui_->nameEdit->text().toStdString(),
                                ui_->prmList->currentIndex(), language_, boxes_);
    if (entry_) QDialog::accept();
}

}  // namespace qelshell
