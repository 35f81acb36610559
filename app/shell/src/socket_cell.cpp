/*
 * Builds one socket widget: a fixed-size picture label on top and, under it, a column of sunken,
 * mouse-selectable text cells. setPicture maps a SocketPicture to a resource path and draws the
 * SVG at kPictureSize, clearing the label when there is no path. setCell and cell ignore indexes
 * outside the cells built.
 */
#include "socket_cell.h"

#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace qelshell {
namespace {

// Drawn at this size (logical pixels); the SVG keeps it sharp on any scale factor.
constexpr QSize kPictureSize(28, 95);

// Indexed by SocketPicture's integer value; the first entry has no picture.
constexpr const char* kPicturePaths[] = {nullptr, ":/shell/socket-normal.svg",
                                         ":/shell/socket-failed.svg", ":/shell/socket-none.svg"};

}  // namespace

const char* PicturePath(SocketPicture picture) {
    return kPicturePaths[static_cast<int>(picture)];
}

SocketCell::SocketCell(int number, int cells, QWidget* parent)
    : QWidget(parent), cellCount_(std::clamp(cells, 0, kCells)) {
    setObjectName(QStringLiteral("socket%1").arg(number));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    image_ = new QLabel(this);
    image_->setFixedSize(kPictureSize);
    image_->setAlignment(Qt::AlignCenter);
    image_->setToolTip(QStringLiteral("%1").arg(number));
    layout->addWidget(image_, 0, Qt::AlignHCenter);
    for (int i = 0; i < cellCount_; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("cell%1").arg(i));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        // Cells are 34 pixels wider than the picture, so at least 62.
        label->setMinimumWidth(kPictureSize.width() + 34);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        cells_[i] = label;
        layout->addWidget(label);
    }
}

void SocketCell::setPicture(SocketPicture picture) {
    picture_ = picture;
    const char* path = PicturePath(picture);
    if (!path) {
        image_->clear();
        return;
    }
    image_->setPixmap(QIcon(QString::fromLatin1(path)).pixmap(kPictureSize));
}

void SocketCell::setCell(int index, const QString& text) {
    // Entries of cells_ at or past cellCount_ stay null, hence the range check; a bad index is
    // ignored.
    if (index >= 0 && index < cellCount_) cells_[index]->setText(text);
}

QString SocketCell::cell(int index) const {
    return index >= 0 && index < cellCount_ ? cells_[index]->text() : QString();
}

}  // namespace qelshell
