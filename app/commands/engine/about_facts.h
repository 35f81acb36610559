// The versions the About box shows, and their texts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qelshell {

struct SocketVersion {
    uint8_t major = 0;
    uint8_t minor = 0;
    uint16_t build = 0;
};

struct AboutFacts {
    std::string guiVersion;
    std::string libraryVersion;
    std::string writerVersion;  // empty until the writer answered the start command
    std::string serialNumber;   // single writer
    std::array<std::optional<SocketVersion>, 8> sockets{};  // empty: no socket unit there
};

// "V" + first digit + "." + the other digits of the interface version: 115 -> "V1.15".
std::string LibraryVersionText(int version);
// The two cells of a socket unit: "Ver %x.%02d" and "(%04d)".
std::string SocketVersionText(const SocketVersion& version);
std::string SocketBuildText(const SocketVersion& version);

}  // namespace qelshell
