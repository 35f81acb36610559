// A setting file read for sending: exactly one 16384-byte setting image of a format this
// program knows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>

#include "language.h"

namespace qelcli {

inline constexpr size_t kSettingSize = 16384;

struct SettingFile {
    std::array<uint8_t, kSettingSize> image{};

    uint32_t PrmNumber() const;   // bytes 6..9
    std::string Name() const;     // the setting file name, bytes 48..79
    std::string PrmName() const;  // the parameter file name, bytes 16..47
};

std::variant<SettingFile, std::string> ReadSettingFile(const std::string& path, Language language);

}  // namespace qelcli
