// The socket choice for reading targets back ("ﾘｰﾄﾞﾃﾞﾊﾞｲｽ"): eight check boxes, those of sockets
// without a unit disabled. OK takes the ticked ones, also none.
#pragma once

#include <QDialog>
#include <memory>

#include "transfer_host.h"

class QCheckBox;

namespace Ui {
class SocketChoiceDialog;
}

namespace qelshell {

class SocketChoiceDialog final : public QDialog {
    Q_OBJECT
  public:
    SocketChoiceDialog(const SocketFlags& offered, QWidget* parent = nullptr);
    ~SocketChoiceDialog() override;

    QCheckBox* box(int socket) const;  // 0-based
    SocketFlags chosen() const;

  private:
    std::unique_ptr<Ui::SocketChoiceDialog> ui_;
};

}  // namespace qelshell
