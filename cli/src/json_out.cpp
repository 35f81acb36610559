#include "json_out.h"

#include <cstdio>

namespace qelcli {
namespace {

// Length of the valid UTF-8 sequence starting at text[i], or 0.
size_t Utf8Length(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    uint32_t minimum = 0;
    // Lead bytes C0 and C1 could only start overlong two-byte forms, and F5 to FF would go past
    // U+10FFFF, so those fall to the refusal below.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    // 0x7F >> length keeps the payload bits of the lead byte: for a three-byte lead 1110xxxx, 0x7F
    // >> 3 = 0x0F keeps the low four bits.
    uint32_t point = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        point = point << 6 | (byte(i + k) & 0x3F);
    }
    // Refuses overlong forms, values above U+10FFFF and UTF-16 surrogates. For example, E0 80 80
    // decodes to 0, which is below 0x800, so it is refused.
    if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
    return length;
}

void AppendEscapedByte(std::string& out, unsigned char byte) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", byte);
    out += escape;
}

}  // namespace

std::string JsonQuoted(std::string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            AppendEscapedByte(out, c);
        } else if (c >= 0x80) {
            // For an invalid sequence only this byte is escaped. Any continuation bytes after it
            // give length 0 on later passes and are escaped one by one.
            if (size_t length = Utf8Length(text, i)) {
                out.append(text.substr(i, length));
                i += length;
                continue;
            }
            AppendEscapedByte(out, c);
        } else {
            out += char(c);
        }
        ++i;
    }
    return out + "\"";
}

void JsonObject::Key(std::string_view key) {
    // body_ is empty only before the first member, so a comma goes before every later key.
    if (!body_.empty()) body_ += ',';
    body_ += JsonQuoted(key);
    body_ += ':';
}

JsonObject& JsonObject::Add(std::string_view key, std::string_view value) {
    Key(key);
    body_ += JsonQuoted(value);
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, int64_t value) {
    Key(key);
    body_ += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, bool value) {
    Key(key);
    body_ += value ? "true" : "false";
    return *this;
}

JsonObject& JsonObject::AddNull(std::string_view key) {
    Key(key);
    body_ += "null";
    return *this;
}

JsonObject& JsonObject::AddRaw(std::string_view key, std::string_view json) {
    Key(key);
    body_ += json;
    return *this;
}

std::string JsonArray(const std::vector<std::string>& encoded) {
    std::string out = "[";
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (i) out += ',';
        out += encoded[i];
    }
    return out + "]";
}

}  // namespace qelcli
