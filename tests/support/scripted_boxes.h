// Message boxes for the tests of the operator window and its engine: every confirmation gets one
// fixed answer, and what was shown and asked is kept as "caption|text".
#pragma once

#include <string>
#include <vector>

#include "message_boxes.h"

namespace qelshell::testing {

class ScriptedBoxes final : public MessageBoxes {
  public:
    ScriptedBoxes() = default;
    explicit ScriptedBoxes(bool answer) : answer(answer) {}

    void Show(BoxIcon icon, const std::string& caption, const std::string& text) override {
        shown.push_back(caption + "|" + text);
        icons.push_back(icon);
    }
    bool Confirm(BoxIcon, const std::string& caption, const std::string& text) override {
        asked.push_back(caption + "|" + text);
        return answer;
    }
    bool answer = false;
    std::vector<std::string> shown;
    std::vector<BoxIcon> icons;  // of the boxes shown, in turn
    std::vector<std::string> asked;
};

}  // namespace qelshell::testing
