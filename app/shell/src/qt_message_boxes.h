// The message boxes of the running program: modal QMessageBox over the main window.
#pragma once

#include "message_boxes.h"

class QWidget;

namespace qelshell {

class QtMessageBoxes final : public MessageBoxes {
  public:
    explicit QtMessageBoxes(QWidget* parent) : parent_(parent) {}
    void Show(BoxIcon icon, const std::string& caption, const std::string& text) override;
    bool Confirm(BoxIcon icon, const std::string& caption, const std::string& text) override;

  private:
    QWidget* parent_;
};

}  // namespace qelshell
