/*
 * Moves the serial-number settings to and from the dialog's text fields. FormOf turns kept
 * settings into fields; AcceptSerialForm reads fields back through ReadHexField and checks the
 * size index, the address range and the data width, returning either new settings or the first
 * fault found. The fault texts and caption name what failed in the run's language.
 */
#include "serial_settings.h"

#include <cstdio>

namespace qelshell {
namespace {

struct FaultRow {
    SerialFault fault;
    Bilingual text;
};

constexpr FaultRow kFaultTexts[] = {
    {SerialFault::kAddress, {"An address is illegal", "アドレスが不正です"}},
    {SerialFault::kData, {"Data are illegal", "データが不正です"}},
};

constexpr Bilingual kWarningCaption{"Warning", "警告"};

// Formats into a 40-byte buffer, longer than the two hexadecimal parts FormOf writes.
std::string Hex(const char* format, auto... values) {
    char text[40];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Size 2 gives 0xFFFF and size 4 gives 0xFFFFFFFF; size 8 is set apart because shifting a 64-bit
// value by 64 is undefined.
uint64_t LargestOfSize(uint8_t size) {
    return size >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * size)) - 1;
}

}  // namespace

SerialForm FormOf(const SerialSettings& settings) {
    SerialForm form;
    // Settings never confirmed show "0" for address and data, while size index and direction keep
    // SerialForm's defaults.
    if (!settings.set) {
        form.address = "0";
        form.data = "0";
        return form;
    }
    form.address = Hex("%x", unsigned(settings.address));
    for (int i = 0; i < 4; ++i) {
        // The index is the power of two equal to the size, so size 4 sets index 2; a size that is
        // no such power keeps index 0.
        if ((1 << i) == settings.size) form.sizeIndex = i;
    }
    // An 8-byte value with a nonzero high half puts the low half, zero-padded to 8 digits, after
    // it: high 0x1 and low 0x2A give "100000002a".
    form.data = settings.size == 8 && settings.dataHigh != 0
                    ? Hex("%x%08x", unsigned(settings.dataHigh), unsigned(settings.dataLow))
                    : Hex("%x", unsigned(settings.dataLow));
    form.down = settings.down;
    return form;
}

std::optional<uint64_t> ReadHexField(std::string_view text, size_t maxDigits) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    // A limit above 16 digits could not fit 64 bits and is refused outright, as is a field that is
    // empty or blank.
    if (text.empty() || text.size() > maxDigits || maxDigits > 16) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0) return std::nullopt;
        // Each digit shifts the value one nibble left: "1f" gives 0x1, then 0x1F.
        value = value << 4 | uint64_t(digit);
    }
    return value;
}

std::variant<SerialSettings, SerialFault> AcceptSerialForm(const SerialForm& form,
                                                           uint32_t highestAddress) {
    // A size index outside the four entries is reported as a data fault, before the address is
    // read.
    if (form.sizeIndex < 0 || form.sizeIndex > 3) return SerialFault::kData;
    SerialSettings settings;
    settings.size = uint8_t(1u << form.sizeIndex);
    const auto address = ReadHexField(form.address, 8);
    // 64-bit sum: an address near 0xFFFFFFFF must not wrap below the limit.
    if (!address || *address + settings.size - 1 > highestAddress) return SerialFault::kAddress;
    settings.address = uint32_t(*address);

    const auto data = ReadHexField(form.data, settings.size == 8 ? 16 : 8);
    // Size 8 takes up to 16 digits and any 64-bit value; smaller sizes take up to 8 digits and
    // must fit, so size 2 refuses 0x10000.
    if (!data || *data > LargestOfSize(settings.size)) return SerialFault::kData;
    settings.SetValue(*data);
    settings.down = form.down;
    settings.set = true;
    return settings;
}

const char* SerialFaultText(SerialFault fault, Language language) {
    for (const FaultRow& row : kFaultTexts) {
        if (row.fault == fault) return row.text.In(language);
    }
    // A fault missing from the table gives an empty text.
    return "";
}

const char* SerialWarningCaption(Language language) {
    return kWarningCaption.In(language);
}

}  // namespace qelshell
