// The file commands' dialogs of the running program: Qt file dialogs, the stored-setting list
// and the log history dialog over the main window.
#pragma once

#include <string>

#include "file_dialogs.h"
#include "language.h"
#include "message_boxes.h"

class QWidget;

namespace qelshell {

class QtFileDialogs final : public FileDialogs {
  public:
    QtFileDialogs(QWidget* parent, Language language, MessageBoxes& boxes, std::string caption)
        : parent_(parent), language_(language), boxes_(boxes), caption_(std::move(caption)) {}

    std::optional<std::string> OpenFile(const FileChoice& choice) override;
    std::optional<std::string> SaveFile(const FileChoice& choice) override;
    std::optional<StoredSetResult> StoredSets(const StoredSetInputs& inputs) override;
    bool LogHistory(const qel::commands::LogHistory& log) override;

  private:
    QWidget* parent_;
    Language language_;
    MessageBoxes& boxes_;
    std::string caption_;
};

}  // namespace qelshell
