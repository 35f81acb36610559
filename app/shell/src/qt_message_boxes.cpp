#include "qt_message_boxes.h"

#include <QMessageBox>

namespace qelshell {
namespace {

QMessageBox::Icon QtIcon(BoxIcon icon) {
    constexpr QMessageBox::Icon kIcons[] = {QMessageBox::Information, QMessageBox::Warning,
                                            QMessageBox::Critical, QMessageBox::Question};
    return kIcons[static_cast<int>(icon)];
}

}  // namespace

void QtMessageBoxes::Show(BoxIcon icon, const std::string& caption, const std::string& text) {
    QMessageBox box(QtIcon(icon), QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok, parent_);
    box.exec();
}

bool QtMessageBoxes::Confirm(BoxIcon icon, const std::string& caption, const std::string& text) {
    QMessageBox box(QtIcon(icon), QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok | QMessageBox::Cancel, parent_);
    return box.exec() == QMessageBox::Ok;
}

}  // namespace qelshell
