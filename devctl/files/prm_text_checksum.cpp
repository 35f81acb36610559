/*
 * Splits the fed bytes into CR LF lines in a fixed buffer and drops blank and ';' lines. In the
 * Summing phase each line feeds the CRC until the [CHECKSUM] line; then SeekingSum looks for the
 * SUM key. CloseSum records the CRC once, at whichever comes first: the [CHECKSUM] line, an
 * overlong line or Finish.
 */
#include "files/prm_text_checksum.h"

#include <algorithm>
#include <string_view>

#include "files/hex_digits.h"

namespace qel::files {
namespace {

using Bytes = std::span<const uint8_t>;

bool IsBlank(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

Bytes SkipBlanks(Bytes text) {
    auto first = std::find_if_not(text.begin(), text.end(), IsBlank);
    return text.subspan(size_t(first - text.begin()));
}

// Blank lines and comment lines carry nothing.
bool IsInsignificant(Bytes body) {
    // Only a ';' in the first byte marks a comment line. After leading blanks a ';' still stops
    // SumLine before any byte is hashed.
    return (!body.empty() && body[0] == ';') || SkipBlanks(body).empty();
}

bool StartsWith(Bytes text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, uint8_t b) { return uint8_t(a) == b; });
}

// The first word of a line: up to a blank or "]".
Bytes FirstWord(Bytes text) {
    auto end =
        std::find_if(text.begin(), text.end(), [](uint8_t c) { return c == ']' || IsBlank(c); });
    return text.first(size_t(end - text.begin()));
}

bool IsWord(Bytes word, std::string_view expected) {
    return word.size() == expected.size() && StartsWith(word, expected);
}

// "SUM = XXXXXXXX" with optional blanks and an optional comment after the value.
std::optional<uint32_t> ParseSumValue(Bytes afterKey) {
    Bytes rest = SkipBlanks(afterKey);
    if (rest.empty() || rest[0] != '=') return std::nullopt;
    rest = SkipBlanks(rest.subspan(1));
    constexpr size_t kDigits = 8;
    if (rest.size() < kDigits) return std::nullopt;
    uint32_t value = 0;
    for (size_t i = 0; i < kDigits; ++i) {
        const int digit = HexDigitValue(rest[i]);
        if (digit < 0) return std::nullopt;
        value = value << 4 | uint32_t(digit);
    }
    rest = SkipBlanks(rest.subspan(kDigits));
    // A ninth digit fails here: 'SUM = 0000000A1' leaves '1' after the eight.
    if (!rest.empty() && rest[0] != ';') return std::nullopt;
    return value;
}

}  // namespace

void PrmTextChecksum::Feed(std::span<const uint8_t> bytes) {
    for (uint8_t c : bytes) {
        if (Done()) return;
        // The test comes before the byte is stored, so a line of exactly 255 bytes ending in CR LF
        // still fits, and the 256th byte of an unended line fails.
        if (lineLength_ == line_.size()) {  // no CR LF within the longest line
            result_.readable = false;
            CloseSum();
            phase_ = Phase::Finished;
            return;
        }
        line_[lineLength_++] = c;
        // A CR or LF on its own stays in the line, and SumLine stops hashing at it.
        if (c == '\n' && lineLength_ >= 2 && line_[lineLength_ - 2] == '\r') {
            TakeLine(std::span<const uint8_t>(line_).first(lineLength_ - 2));
            lineLength_ = 0;
        }
    }
}

void PrmTextChecksum::TakeLine(std::span<const uint8_t> body) {
    if (IsInsignificant(body)) return;
    if (phase_ == Phase::Summing)
        SumLine(body);
    else if (phase_ == Phase::SeekingSum)
        ReadSumLine(body);
}

void PrmTextChecksum::SumLine(std::span<const uint8_t> body) {
    const Bytes text = SkipBlanks(body);
    for (uint8_t c : text) {
        if (c == ';' || c == '\r' || c == '\n') break;
        // Leaving out '=', spaces and tabs makes 'KEY = 1' and 'KEY=1' hash alike.
        if (c != '=' && c != ' ' && c != '\t') crc_.process_byte(c);
    }
    // FirstWord stops at ']', so '[CHECKSUM]' matches while '[CHECKSUMS]' does not. The section
    // line itself has already been hashed.
    if (IsWord(FirstWord(text), "[CHECKSUM")) {
        CloseSum();
        phase_ = Phase::SeekingSum;
    }
}

void PrmTextChecksum::ReadSumLine(std::span<const uint8_t> body) {
    const Bytes text = SkipBlanks(body);
    // Never empty here: TakeLine has already dropped blank lines.
    if (text[0] == '[') {  // the next section began without a SUM key
        phase_ = Phase::Finished;
        return;
    }
    auto keyEnd =
        std::find_if(text.begin(), text.end(), [](uint8_t c) { return c == '=' || IsBlank(c); });
    const size_t keyLength = size_t(keyEnd - text.begin());
    // Other keys are passed over. 'SUMX' is a different key, since the key runs up to '=' or a
    // blank.
    if (!IsWord(text.first(keyLength), "SUM")) return;
    result_.stated = ParseSumValue(text.subspan(keyLength));
    phase_ = Phase::Finished;
}

void PrmTextChecksum::CloseSum() {
    if (phase_ != Phase::Summing) return;
    for (char c : std::string_view("SUM")) crc_.process_byte(uint8_t(c));
    result_.computed = crc_.checksum();
}

PrmTextCheck PrmTextChecksum::Finish() {
    CloseSum();
    phase_ = Phase::Finished;
    return result_;
}

}  // namespace qel::files
