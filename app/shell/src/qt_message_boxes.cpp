#include "qt_message_boxes.h"

#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>

namespace qelshell {
namespace {

QMessageBox::Icon QtIcon(BoxIcon icon) {
    constexpr QMessageBox::Icon kIcons[] = {QMessageBox::Information, QMessageBox::Warning,
                                            QMessageBox::Critical, QMessageBox::Question};
    return kIcons[static_cast<int>(icon)];
}

// A text whose lines are padded with blanks so that their colons line up (the checksum display:
// "Device Checksum      : ..." over "  CRC sum(32bit:1M)  : ...") is a table written for a
// fixed-pitch font; in the proportional one its columns go astray.
bool LaidOutAsTable(const QString& text) {
    static const QRegularExpression padded(QStringLiteral("\\S {2,}: "));
    int padding = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (padded.match(line).hasMatch()) ++padding;
    return padding >= 2;
}

int Run(BoxIcon icon, const std::string& caption, const std::string& text,
        QMessageBox::StandardButtons buttons, QWidget* parent) {
    const QString shown = QString::fromStdString(text);
    QMessageBox box(QtIcon(icon), QString::fromStdString(caption), shown, buttons, parent);
    if (LaidOutAsTable(shown)) {
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    }
    return box.exec();
}

}  // namespace

void QtMessageBoxes::Show(BoxIcon icon, const std::string& caption, const std::string& text) {
    Run(icon, caption, text, QMessageBox::Ok, parent_);
}

bool QtMessageBoxes::Confirm(BoxIcon icon, const std::string& caption, const std::string& text) {
    return Run(icon, caption, text, QMessageBox::Ok | QMessageBox::Cancel, parent_) ==
           QMessageBox::Ok;
}

}  // namespace qelshell
