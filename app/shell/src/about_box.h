// "About Kestrin" / "About Dovelin": the product, the three versions and, for the gang writer,
// one picture and two version cells per fitted socket unit.
#pragma once

#include <QDialog>
#include <memory>

#include "about_facts.h"
#include "shell_variant.h"

namespace Ui {
class AboutBox;
}

namespace qelshell {

class SocketCell;

class AboutBox final : public QDialog {
    Q_OBJECT
  public:
    AboutBox(const ShellVariant& variant, const AboutFacts& facts, QWidget* parent = nullptr);
    ~AboutBox() override;

  private:
    std::unique_ptr<Ui::AboutBox> ui_;
};

}  // namespace qelshell
