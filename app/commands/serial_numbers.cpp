/*
 * Turns the typed serial-number EPV text into a SerialPlan, then derives each socket's value, the
 * value of the next run and the text shown for a value. ParseSerialPlan checks the parts in order:
 * count and direction, then address, size and start, and reports the first part at fault. Every
 * value afterwards passes through SizeMask, so counting works modulo 2^(8·size).
 */
#include "serial_numbers.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace qel::commands {
namespace {

// Keeps empty pieces: "a::b" gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string_view> SplitColons(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t colon = text.find(':', start);
        parts.push_back(text.substr(start, colon == text.npos ? text.npos : colon - start));
        if (colon == text.npos) return parts;
        start = colon + 1;
    }
}

// Only one "0x" is removed, and the rest must be 1 to maxDigits hex digits used up completely.
// "0x1000" is read as 4 digits.
bool ParseHex(std::string_view text, size_t maxDigits, uint64_t& value) {
    if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
    if (text.empty() || text.size() > maxDigits) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return ec == std::errc() && end == text.data() + text.size();
}

// Size 8 is handled apart because shifting 1 by 64 bits is undefined. Size 2 gives 0xFFFF.
uint64_t SizeMask(uint8_t size) {
    return size >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * size)) - 1;
}

}  // namespace

// `sizeMask & size` tests bit i for size 1 << i. For example, mask 0x7 allows sizes 1, 2 and 4 but
// not 8.
std::variant<SerialPlan, SerialFault> ParseSerialPlan(std::string_view text, uint32_t sizeMask) {
    const auto parts = SplitColons(text);
    if (parts.size() < 3 || parts.size() > 4)
        return SerialFault{SerialFaultKind::kSyntax, std::string(text)};
    SerialPlan plan;
    if (parts.size() == 4) {
        if (parts[3] == "down")
            plan.down = true;
        else if (parts[3] != "up")
            return SerialFault{SerialFaultKind::kSyntax, std::string(parts[3])};
    }
    uint64_t address = 0;
    if (!ParseHex(parts[0], 8, address))
        return SerialFault{SerialFaultKind::kAddress, std::string(parts[0])};
    plan.address = uint32_t(address);

    unsigned size = 0;
    auto [end, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), size);
    const bool sizeRead = ec == std::errc() && end == parts[1].data() + parts[1].size();
    const bool powerOfTwo = size == 1 || size == 2 || size == 4 || size == 8;
    if (!sizeRead || !powerOfTwo || !(sizeMask & size))
        return SerialFault{SerialFaultKind::kSize, std::string(parts[1])};
    plan.size = uint8_t(size);

    // The digit limit alone is not enough. Size 2 with "1FFFF" passes the 8-digit check but
    // exceeds 0xFFFF, so it is a data fault.
    if (!ParseHex(parts[2], size == 8 ? 16 : 8, plan.start) || plan.start > SizeMask(plan.size))
        return SerialFault{SerialFaultKind::kData, std::string(parts[2])};
    return plan;
}

uint64_t WrapToSize(uint64_t value, uint8_t size) {
    return value & SizeMask(size);
}

// Unsigned arithmetic wraps before the mask. Size 1, start 0xFE up, index 3: 0x101 masked gives
// 0x01.
uint64_t SocketSerial(const SerialPlan& plan, unsigned index) {
    const uint64_t value = plan.down ? plan.start - index : plan.start + index;
    return WrapToSize(value, plan.size);
}

std::optional<unsigned> FirstWrappingSocket(const SerialPlan& plan, const SocketSet& sockets) {
    // How many steps the count takes before it wraps; compared, never added, so that size 8
    // cannot overflow.
    const uint64_t room = plan.down ? plan.start : SizeMask(plan.size) - plan.start;
    // Size 1, start 0xFD up: room is 2, so sockets 0 to 2 continue the count and the first chosen
    // socket from 3 on is returned.
    for (unsigned i = 0; i < sockets.size(); ++i)
        if (sockets.test(i) && i > room) return i;
    return std::nullopt;
}

// Counting down from 0 at size 1 gives 0xFF.
uint64_t NextSerial(const SerialPlan& plan, uint64_t last) {
    return WrapToSize(plan.down ? last - 1 : last + 1, plan.size);
}

SerialCells SerialCellsOf(uint64_t value, uint8_t size) {
    // Size 8 splits into two 32-bit halves, each printed with 8 digits.
    if (size == 8) return {SerialText(value >> 32, 4), SerialText(uint32_t(value), 4)};
    return {"", SerialText(WrapToSize(value, size), size)};
}

// The width 2·size is a minimum, so a value wider than the size prints all its digits. 24 bytes
// holds 16 digits and the NUL.
std::string SerialText(uint64_t value, uint8_t size) {
    char text[24];
    std::snprintf(text, sizeof text, "%0*llx", int(2 * size),
                  static_cast<unsigned long long>(value));
    return text;
}

}  // namespace qel::commands
