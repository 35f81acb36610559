/*
 * Turns command-line option text into simulator values: numbers, the variant, firmware versions,
 * socket lists and the three fault descriptions. Each parser splits its text on ':', '.', ',' or
 * '-' with Split and reads numbers through ParseNumberText. The first bad piece becomes a
 * BadOption error that quotes the offending text and says what was expected.
 */
#include "sim/option_text.h"

#include <charconv>
#include <string>

namespace sim {
namespace {

// Always returns at least one part and keeps empty ones: "" gives {""} and "a,,b" gives
// {"a","","b"}, so callers meet empty pieces as parse errors.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

Error Bad(std::string_view text, const std::string& expected) {
    return Error{ErrorCode::BadOption, "'" + std::string(text) + "': expected " + expected};
}

Result<int> ParseSocket(std::string_view text) {
    auto n = ParseNumberText(text);
    if (!n || n.value() < 1 || n.value() > uint32_t(kGangSockets)) {
        return Bad(text, "a socket number 1..8");
    }
    return int(n.value());
}

Result<uint8_t> ParseByte(std::string_view text, const std::string& what) {
    auto n = ParseNumberText(text);
    if (!n || n.value() > 0xFF) return Bad(text, what + " 0..255");
    return uint8_t(n.value());
}

}  // namespace

// Reads decimal, or hexadecimal after "0x"/"0X". The whole remaining text must be a number that
// fits 32 bits, so "0x" alone, "12a" and "4294967296" all fail.
Result<uint32_t> ParseNumberText(std::string_view text) {
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    uint32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return Bad(text, "a number");
    }
    return value;
}

Result<Variant> ParseVariant(std::string_view text) {
    if (text == "gang") return Variant::Gang;
    if (text == "single") return Variant::Single;
    return Bad(text, "gang or single");
}

Result<FirmwareVersion> ParseVersion(std::string_view text) {
    auto parts = Split(text, '.');
    // Both parts are parsed before either result is checked, and the major's error is reported
    // first.
    if (parts.size() != 2) return Bad(text, "MAJOR.MINOR");
    auto major = ParseByte(parts[0], "a major version");
    auto minor = ParseByte(parts[1], "a minor version");
    if (!major) return major.error();
    if (!minor) return minor.error();
    return FirmwareVersion{major.value(), minor.value()};
}

// Items are comma-separated single sockets or rising ranges, so "1,3,5-8" gives 1,3,5,6,7,8. Order
// and duplicates are kept ("2,2" gives 2,2), and "5-" fails because its empty end is no socket.
Result<std::vector<int>> ParseSocketList(std::string_view text) {
    std::vector<int> sockets;
    for (auto item : Split(text, ',')) {
        auto range = Split(item, '-');
        if (range.size() > 2) return Bad(item, "a socket or a range like 5-8");
        // A single socket has one range part, so front and back are the same text.
        auto first = ParseSocket(range.front());
        auto last = ParseSocket(range.back());
        if (!first) return first.error();
        if (!last) return last.error();
        if (last.value() < first.value()) return Bad(item, "a rising range");
        for (int s = first.value(); s <= last.value(); ++s) sockets.push_back(s);
    }
    return sockets;
}

Result<std::pair<int, FirmwareVersion>> ParseSocketVersion(std::string_view text) {
    auto parts = Split(text, ':');
    if (parts.size() != 2) return Bad(text, "SOCKET:MAJOR.MINOR");
    auto socket = ParseSocket(parts[0]);
    auto version = ParseVersion(parts[1]);
    if (!socket) return socket.error();
    if (!version) return version.error();
    return std::pair{socket.value(), version.value()};
}

// The parts after SOCKET:CODE may come in any order. "answer" or "poll" sets inAnswer, "any"
// leaves the TargetFault default command, and anything else must be a command byte; a later part
// overrides an earlier one of the same kind, as in "2:0x1F:0x40:answer".
Result<TargetFault> ParseTargetFault(std::string_view text) {
    auto parts = Split(text, ':');
    if (parts.size() < 2 || parts.size() > 4) return Bad(text, "SOCKET:CODE[:COMMAND][:answer]");
    TargetFault fault;
    auto socket = ParseSocket(parts[0]);
    if (!socket) return socket.error();
    fault.socket = socket.value();
    auto code = ParseNumberText(parts[1]);
    if (!code || code.value() > 0xFFFF) return Bad(parts[1], "a status code");
    fault.code = uint16_t(code.value());
    for (size_t i = 2; i < parts.size(); ++i) {
        if (parts[i] == "answer") {
            fault.inAnswer = true;
        } else if (parts[i] == "poll") {
            fault.inAnswer = false;
        } else if (parts[i] != "any") {
            auto command = ParseByte(parts[i], "a command code");
            if (!command) return command.error();
            fault.command = command.value();
        }
    }
    return fault;
}

// FRAME and TIMES are optional and keep the WriterFault defaults when absent; TIMES can only be
// given after a FRAME.
Result<WriterFault> ParseWriterFault(std::string_view text) {
    auto parts = Split(text, ':');
    if (parts.size() < 2 || parts.size() > 4) return Bad(text, "COMMAND:CODE[:FRAME[:TIMES]]");
    WriterFault fault;
    auto command = ParseByte(parts[0], "a command code");
    auto code = ParseByte(parts[1], "a writer status");
    if (!command) return command.error();
    if (!code) return code.error();
    fault.command = command.value();
    fault.code = code.value();
    if (parts.size() > 2) {
        auto frame = ParseNumberText(parts[2]);
        if (!frame) return frame.error();
        fault.frame = frame.value();
    }
    if (parts.size() > 3) {
        auto times = ParseNumberText(parts[3]);
        if (!times) return times.error();
        fault.times = int(times.value());
    }
    return fault;
}

// Empty text still yields one part, which then fails as a command code.
Result<AnswerFault> ParseAnswerFault(std::string_view text) {
    auto parts = Split(text, ':');
    if (parts.size() > 2) return Bad(text, "COMMAND[:TIMES]");
    AnswerFault fault;
    auto command = ParseByte(parts[0], "a command code");
    if (!command) return command.error();
    fault.command = command.value();
    if (parts.size() > 1) {
        auto times = ParseNumberText(parts[1]);
        if (!times) return times.error();
        fault.times = int(times.value());
    }
    return fault;
}

}  // namespace sim
