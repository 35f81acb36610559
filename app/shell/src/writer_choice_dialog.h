// Asked at start when several writers of the program's kind are attached: which one this window
// drives, by serial number and description.
#pragma once

#include <QDialog>
#include <memory>
#include <optional>
#include <vector>

#include "language.h"
#include "shell_variant.h"
#include "writer_choice.h"

namespace Ui {
class WriterChoiceDialog;
}

namespace qelshell {

class WriterChoiceDialog final : public QDialog {
    Q_OBJECT
  public:
    WriterChoiceDialog(const ShellVariant& variant, Language language,
                       const std::vector<AttachedWriter>& writers, QWidget* parent = nullptr);
    ~WriterChoiceDialog() override;

    // The row chosen (the first one that can be opened until the operator picks another).
    std::optional<size_t> chosen() const;

    // Runs the dialog; nullopt when cancelled.
    static std::optional<size_t> Ask(const ShellVariant& variant, Language language,
                                     const std::vector<AttachedWriter>& writers);

  private:
    std::unique_ptr<Ui::WriterChoiceDialog> ui_;
};

}  // namespace qelshell
