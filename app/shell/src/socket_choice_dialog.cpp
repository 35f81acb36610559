/*
 * Shows eight socket check boxes, enabling only the offered sockets. chosen reports as chosen each
 * box that is both enabled and ticked.
 */
#include "socket_choice_dialog.h"

#include <QCheckBox>
#include <QPushButton>

#include "ui_socket_choice_dialog.h"

namespace qelshell {

SocketChoiceDialog::SocketChoiceDialog(const SocketFlags& offered, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::SocketChoiceDialog>()) {
    ui_->setupUi(this);
    ui_->buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("ｷｬﾝｾﾙ"));
    for (int i = 0; i < int(offered.size()); ++i) box(i)->setEnabled(offered[size_t(i)]);
}

SocketChoiceDialog::~SocketChoiceDialog() = default;

QCheckBox* SocketChoiceDialog::box(int socket) const {
    QCheckBox* const boxes[] = {ui_->socket1, ui_->socket2, ui_->socket3, ui_->socket4,
                                ui_->socket5, ui_->socket6, ui_->socket7, ui_->socket8};
    // Sockets are 0-based; any index outside 0..7 gives null.
    return socket >= 0 && socket < 8 ? boxes[socket] : nullptr;
}

SocketFlags SocketChoiceDialog::chosen() const {
    SocketFlags flags{};
    // A box counts only while enabled, so a disabled socket is never reported even if ticked.
    for (int i = 0; i < 8; ++i) flags[size_t(i)] = box(i)->isEnabled() && box(i)->isChecked();
    return flags;
}

}  // namespace qelshell
