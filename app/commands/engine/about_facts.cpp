#include "about_facts.h"

#include <cstdio>

namespace qelshell {

std::string LibraryVersionText(int version) {
    const std::string digits = std::to_string(version);
    // A negative or one-digit value has no "remaining digits": show it as it is.
    if (version < 10) return "V" + digits;
    return "V" + digits.substr(0, 1) + "." + digits.substr(1);
}

std::string SocketVersionText(const SocketVersion& version) {
    char text[24];
    std::snprintf(text, sizeof text, "Ver %x.%02d", version.major, version.minor);
    return text;
}

std::string SocketBuildText(const SocketVersion& version) {
    char text[16];
    std::snprintf(text, sizeof text, "(%04d)", version.build);
    return text;
}

}  // namespace qelshell
