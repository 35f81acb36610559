// A setting file read for sending: exactly one 16384-byte setting image of a format this
// program knows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>

namespace qel::commands {

inline constexpr size_t kSettingSize = 16384;

struct SettingFile {
    std::array<uint8_t, kSettingSize> image{};

    uint32_t PrmNumber() const;   // bytes 6..9
    std::string Name() const;     // the setting file name, bytes 48..79
    std::string PrmName() const;  // the parameter file name, bytes 16..47
};

// Which writer a setting image was built for, as far as its bytes tell. Only the single writer
// has a supply voltage, log recording, a button operation and extension times; the gang writer
// leaves those bytes at 0. A setting with any of them set is the single writer's; one with all
// of them at 0 may be either writer's (a single-writer setting may choose none of them).
enum class SettingWriter { kSingle, kEither };
SettingWriter WriterOfSetting(const SettingFile& file);

// Why a setting file cannot be used.
struct SettingFault {
    enum class Kind {
        kCannotRead,  // `detail`: the reason
        kWrongSize,   // `detail`: the size found ("> 16384" when larger)
        kTooNew,      // `detail`: the format marker, newer than this program knows
        kNotSetting   // the right size, but its name fields are no text: not a setting image
    };
    Kind kind = Kind::kCannotRead;
    std::string detail;
};

std::variant<SettingFile, SettingFault> ReadSettingFile(const std::string& path);

}  // namespace qel::commands
