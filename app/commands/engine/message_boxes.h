// Message boxes behind an interface, so tests can answer them and the record processing can
// show them without knowing about widgets.
#pragma once

#include <string>

namespace qelshell {

enum class BoxIcon { Information, Warning, Error, Question };

class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    // A message with one OK button.
    virtual void Show(BoxIcon icon, const std::string& caption, const std::string& text) = 0;
    // OK / Cancel; true for OK.
    virtual bool Confirm(BoxIcon icon, const std::string& caption, const std::string& text) = 0;
};

}  // namespace qelshell
