/*
 * Turns raw version numbers into the texts the About box shows, and decodes a socket's two version
 * bytes, where both bytes 0xFF mean no version.
 */
#include "about_facts.h"

#include <cstdio>
#include <cstring>

namespace qelshell {

std::string LibraryVersionText(int version) {
    const std::string digits = std::to_string(version);
    // A negative or one-digit value has no "remaining digits": show it as it is.
    if (version < 10) return "V" + digits;
    // The first digit becomes the major part and the rest follows the dot: 123 gives "V1.23" and
    // 1204 gives "V1.204".
    return "V" + digits.substr(0, 1) + "." + digits.substr(1);
}

std::string WriterVersionText(uint8_t major, uint8_t minor, uint16_t build) {
    char text[40];
    // The minor is printed in hex and the build in decimal: major 1, minor 0x05, build 12 gives
    // "V1.05(Build0012)".
    std::snprintf(text, sizeof text, "V%d.%02x(Build%04d)", major, minor, build);
    return text;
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

std::optional<SocketVersion> SocketVersionFrom(uint16_t versionBytes, uint16_t build) {
    uint8_t bytes[2];
    std::memcpy(bytes, &versionBytes, sizeof bytes);  // first byte major, second minor
    // Both bytes 0xFF yields no version, which the gang About box shows as a cell without version
    // texts.
    if (bytes[0] == 0xFF && bytes[1] == 0xFF) return std::nullopt;
    return SocketVersion{bytes[0], bytes[1], build};
}

}  // namespace qelshell
