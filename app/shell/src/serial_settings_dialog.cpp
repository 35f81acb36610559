/*
 * Edits the gang writer's serial-number settings in a shared form. ReadSerialForm and
 * ShowSerialForm copy values between the widgets and SerialForm, and the single writer's EPV
 * dialog uses the same helpers. OK runs the form through AcceptSerialForm against the highest
 * address, and only a passing result is stored and closes the dialog.
 */
#include "serial_settings_dialog.h"

#include <QPushButton>

#include "ui_serial_number_form.h"

namespace qelshell {

SerialForm ReadSerialForm(const Ui::SerialNumberForm& ui) {
    SerialForm form;
    form.address = ui.addressEdit->text().toStdString();
    form.sizeIndex = ui.sizeList->currentIndex();
    form.data = ui.dataEdit->text().toStdString();
    form.down = ui.downRadio->isChecked();
    return form;
}

void ShowSerialForm(Ui::SerialNumberForm& ui, const SerialForm& form) {
    ui.addressEdit->setText(QString::fromStdString(form.address));
    ui.sizeList->setCurrentIndex(form.sizeIndex);
    ui.dataEdit->setText(QString::fromStdString(form.data));
    (form.down ? ui.downRadio : ui.upRadio)->setChecked(true);
}

SerialSettingsDialog::SerialSettingsDialog(const SerialSettings& current, uint32_t highestAddress,
                                           Language language, MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::SerialNumberForm>()),
      highestAddress_(highestAddress),
      language_(language),
      boxes_(boxes),
      settings_(current) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("serialSettingsDialog"));
    // The gang writer's size list is filled from kGangSerialSizes, while the single writer's
    // dialog fills it from kSingleSerialSizes. sizeIndex therefore indexes whichever list the form
    // was given.
    for (const char* size : kGangSerialSizes) ui_->sizeList->addItem(QString::fromLatin1(size));
    // Room for the longest value: 16 hexadecimal digits.
    const int fieldWidth = fontMetrics().horizontalAdvance(QString(18, QLatin1Char('F'))) + 12;
    ui_->addressEdit->setMinimumWidth(fieldWidth);
    ui_->dataEdit->setMinimumWidth(fieldWidth);
    ShowSerialForm(*ui_, FormOf(current));
    connect(ui_->okButton, &QPushButton::clicked, this, &SerialSettingsDialog::accept);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &SerialSettingsDialog::reject);
    setFixedSize(sizeHint());
}

SerialSettingsDialog::~SerialSettingsDialog() = default;

void SerialSettingsDialog::accept() {
    const auto accepted = AcceptSerialForm(ReadSerialForm(*ui_), highestAddress_);
    // On a fault the dialog shows an error box and returns without closing. settings_ then keeps
    // its previous value, so after Cancel settings() still returns the settings the dialog opened
    // with.
    if (const SerialFault* fault = std::get_if<SerialFault>(&accepted)) {
        boxes_.Show(BoxIcon::Error, SerialWarningCaption(language_),
                    SerialFaultText(*fault, language_));
        return;
    }
    settings_ = std::get<SerialSettings>(accepted);
    QDialog::accept();
}

}  // namespace qelshell
