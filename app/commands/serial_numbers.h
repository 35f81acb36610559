// The serial-number EPV: "ADDR:SIZE:START[:down]" as typed, the value each socket writes and
// the value the next run starts from. Values count modulo the size, as the writer stores only
// the low SIZE bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "socket_set.h"

namespace qel::commands {

struct SerialPlan {
    uint32_t address = 0;
    uint8_t size = 1;  // bytes: 1, 2, 4 or 8
    uint64_t start = 0;
    bool down = false;
};

enum class SerialFaultKind { kSyntax, kAddress, kSize, kData };

struct SerialFault {
    SerialFaultKind kind;
    std::string part;  // the text at fault
};

// `sizeMask` bit i allows a size of 1 << i bytes. Address and START are hexadecimal (an "0x"
// prefix is allowed); START must fit the size (size 8: up to 16 digits).
std::variant<SerialPlan, SerialFault> ParseSerialPlan(std::string_view text, uint32_t sizeMask);

// `value` reduced to the size: counting below 0 wraps to the largest value and above it to 0.
uint64_t WrapToSize(uint64_t value, uint8_t size);

// The value of socket `index` (0-based): start plus or minus the index, wrapped.
uint64_t SocketSerial(const SerialPlan& plan, unsigned index);

// The first of `sockets` (0-based) whose value would pass the largest value of the size (or 0,
// counting down) and wrap to the other end, repeating numbers earlier targets carry; none when
// every value continues the count. The writer takes wrapped values as they are: the command line
// refuses such a run, an operator's program asks first.
std::optional<unsigned> FirstWrappingSocket(const SerialPlan& plan, const SocketSet& sockets);

// The value after `last` in the counting direction, wrapped.
uint64_t NextSerial(const SerialPlan& plan, uint64_t last);

// "%02x", "%04x", "%08x" or "%016x" of the value, by size.
std::string SerialText(uint64_t value, uint8_t size);

// A socket's value in its two cells: size 8 shows the first (high) word above and the second
// below ("%08x" each); smaller sizes only below, with two digits per byte.
struct SerialCells {
    std::string upper;
    std::string lower;
};
SerialCells SerialCellsOf(uint64_t value, uint8_t size);

}  // namespace qel::commands
