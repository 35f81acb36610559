/*
 * Runs the single writer's serial-number EPV from a form. Each press of EPV hands the form's
 * contents to the SingleSerialEpv flow, which reports back through this dialog's view methods;
 * status and progress go to the main window. Session notifications are rerouted to the dialog's
 * own receiver for as long as it is open, and reject and done refuse to close while the flow is
 * running.
 */
#include "serial_epv_dialog.h"

#include <QPushButton>

#include "qel_window_adapter.h"
#include "serial_settings_dialog.h"
#include "ui_serial_number_form.h"

namespace qelshell {

SerialEpvDialog::SerialEpvDialog(SessionBlock* session, uint32_t addressLimit, const char* product,
                                 Language language, ShellView& mainView, MessageBoxes& boxes,
                                 QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::SerialNumberForm>()),
      mainView_(mainView),
      flow_(session, addressLimit, product, language, *this, boxes) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("serialEpvDialog"));
    for (const char* size : kSingleSerialSizes) ui_->sizeList->addItem(QString::fromLatin1(size));
    ui_->customRadio->hide();  // the single writer counts only up or down
    ui_->okButton->setText(QStringLiteral("EPV"));
    const int fieldWidth = fontMetrics().horizontalAdvance(QString(10, QLatin1Char('F'))) + 12;
    ui_->addressEdit->setMinimumWidth(fieldWidth);
    ui_->dataEdit->setMinimumWidth(fieldWidth);
    // The form starts from default SerialSettings, not from the gang writer's settings.
    ShowSerialForm(*ui_, FormOf(SerialSettings{}));
    connect(ui_->okButton, &QPushButton::clicked, this,
            [this] { flow_.Press(ReadSerialForm(*ui_)); });
    connect(ui_->cancelButton, &QPushButton::clicked, this, &SerialEpvDialog::reject);

    // The receiver is a child of the dialog, so Qt deletes it with the dialog. The adapter posts
    // to the receiver, and the redirect points the session at the adapter.
    receiver_ = new NotifyReceiver([this](uint32_t message) { flow_.OnNotify(message); }, this);
    adapter_ = std::make_unique<QelWindowAdapter>(receiver_);
    redirect_.emplace(session, adapter_.get(), kSerialEpvDialogMessage);
    setFixedSize(sizeHint());
}

SerialEpvDialog::~SerialEpvDialog() {
    GiveBackNotifications();
}

void SerialEpvDialog::GiveBackNotifications() {
    // Restore runs first so the session stops using the adapter; Detach then drops later posts
    // from a library thread that still holds it.
    if (redirect_) redirect_->Restore();
    if (adapter_) adapter_->Detach();
}

void SerialEpvDialog::reject() {
    // Escape and the window's close button too: a run in flight must end in this dialog.
    if (flow_.Running()) return;
    QDialog::reject();
}

void SerialEpvDialog::done(int result) {
    // accept() also ends here, so no path closes the dialog mid-run. Notifications are handed back
    // before the dialog hides.
    if (flow_.Running()) return;
    GiveBackNotifications();
    QDialog::done(result);
}

void SerialEpvDialog::ShowStatusLine(const std::string& text) {
    mainView_.ShowStatusLine(text);
}

void SerialEpvDialog::ShowProgress(int percent) {
    mainView_.ShowProgress(percent);
}

void SerialEpvDialog::ShowValue(const std::string& text) {
    // The flow writes the counted-on value here, so the next press reads it back as its start
    // value.
    ui_->dataEdit->setText(QString::fromStdString(text));
}

void SerialEpvDialog::EnableButtons(bool enabled) {
    // Both buttons go grey together; together with reject refusing, a running EPV cannot be left.
    ui_->okButton->setEnabled(enabled);
    ui_->cancelButton->setEnabled(enabled);
}

}  // namespace qelshell
