// What differs between the two command-line programs: the writer they drive (which writers that
// is, the library knows; the request numbers of each writer are in the front-end layer's request
// table). main.cpp picks one of the two at compile time; everything else takes it as a value.
#pragma once

#include <cstdint>
#include <string_view>

namespace qelcli {

struct CliVariant {
    bool gang;
    std::string_view program;  // executable name
    std::string_view product;  // writer product name in texts
    uint32_t sockets;          // sockets of the writer
    uint32_t serialSizes;      // bit i set: a serial number of 1 << i bytes is accepted
};

inline constexpr CliVariant kGangCli{true, "kestrin-cli", "Kestrin", 8, 0b1111};
inline constexpr CliVariant kSingleCli{false, "dovelin-cli", "Dovelin", 1, 0b0111};

}  // namespace qelcli
