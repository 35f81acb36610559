// What differs between the two operator programs. main.cpp picks one at compile time; the window
// takes it as a value, so the window code is built once for both.
#pragma once

#include <cstdint>

namespace qelshell {

struct ShellVariant {
    bool gang;
    const char* product;     // window title, message-box caption
    const char* guiVersion;  // About box
    uint32_t sockets;        // socket pictures of the main window (0: none)
};

inline constexpr ShellVariant kGangShell{true, "Kestrin", "V1.18(J)", 8};
inline constexpr ShellVariant kSingleShell{false, "Dovelin", "V1.41(J)", 0};

}  // namespace qelshell
