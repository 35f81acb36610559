// The serial-number settings the operator confirms before a serial-number EPV: what the settings
// dialog shows when it opens and the checks its OK button makes. The single writer's EPV dialog
// makes the same address and data checks on its own fields (sizes 1, 2 and 4 only).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "language.h"

namespace qelshell {

// Kept between runs of the dialog, for the whole run of the program.
struct SerialSettings {
    bool set = false;  // confirmed at least once
    uint32_t address = 0;
    uint8_t size = 1;  // bytes: 1, 2, 4 or 8
    uint32_t dataLow = 0;
    uint32_t dataHigh = 0;  // size 8 only
    bool down = false;      // count " -1" after each target, else " +1"

    uint64_t Value() const { return (uint64_t(dataHigh) << 32) | dataLow; }
    void SetValue(uint64_t value) {
        dataHigh = uint32_t(value >> 32);
        dataLow = uint32_t(value);
    }
};

// The dialog's fields as the operator sees them.
struct SerialForm {
    std::string address;  // hexadecimal
    int sizeIndex = 0;    // position in the size list: 1 << sizeIndex bytes
    std::string data;     // hexadecimal
    bool down = false;
};

// The size list of each dialog: the gang writer takes 8-byte numbers, the single writer 4 at most.
inline constexpr const char* kGangSerialSizes[] = {"1", "2", "4", "8"};
inline constexpr const char* kSingleSerialSizes[] = {"1", "2", "4"};

// The fields shown when the dialog opens: the confirmed settings, or address and data "0",
// size 1, counting up.
SerialForm FormOf(const SerialSettings& settings);

// A hexadecimal field: hexadecimal digits only (blanks around them allowed), at most
// `maxDigits`. Anything else (a sign, "0x", garbage after the number) does not read.
std::optional<uint64_t> ReadHexField(std::string_view text, size_t maxDigits);

enum class SerialFault { kAddress, kData };

// OK pressed with `form`: the settings to keep (set flag on), or what is wrong. The whole number
// (address + size - 1) must lie at or below `highestAddress`; the data must fit the size (size 8:
// up to 16 digits, the leading ones the high part; else up to 8 digits).
std::variant<SerialSettings, SerialFault> AcceptSerialForm(const SerialForm& form,
                                                           uint32_t highestAddress);

// The warning for a fault ("An address is illegal", "Data are illegal") and its caption.
const char* SerialFaultText(SerialFault fault, Language language);
const char* SerialWarningCaption(Language language);

}  // namespace qelshell
