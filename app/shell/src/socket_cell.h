// One writer socket of the gang window: its picture and, under it, two value cells (serial
// number or checksum) and one status cell.
#pragma once

#include <QWidget>
#include <array>

#include "shell_view.h"

class QLabel;

namespace qelshell {

// Resource path of a picture; null for Empty.
const char* PicturePath(SocketPicture picture);

class SocketCell final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kCells = 3;
    // cells: three in the main window (two values, one status), two in the About box.
    SocketCell(int number, int cells, QWidget* parent = nullptr);

    void setPicture(SocketPicture picture);
    SocketPicture picture() const { return picture_; }
    void setCell(int index, const QString& text);
    QString cell(int index) const;
    int cellCount() const { return cellCount_; }

  private:
    QLabel* image_;
    std::array<QLabel*, kCells> cells_{};
    int cellCount_;
    SocketPicture picture_ = SocketPicture::Empty;
};

}  // namespace qelshell
