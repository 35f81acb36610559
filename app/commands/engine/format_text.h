// printf-style text for the engine's display and trace lines.
#pragma once

#include <cstdio>
#include <string>

namespace qelshell {

// Texts longer than the buffer are cut; the engine's lines are far shorter.
std::string Format(const char* format, auto... args) {
    char text[600];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

}  // namespace qelshell
