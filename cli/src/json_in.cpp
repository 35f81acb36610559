/*
 * Parses JSON text into JsonValue trees with a strict recursive-descent Parser: one position walks
 * the text, each Parse step starts on its value's first character and leaves the position just
 * past it, and the first failure is kept with its line and column. Objects keep their members in
 * text order and reject repeated names, nesting is bounded by kJsonMaxDepth, and numbers keep
 * their source text beside the double so AsInteger can read integers exactly.
 */
#include "json_in.h"

#include <charconv>
#include <cmath>

namespace qelcli {

JsonValue JsonValue::Bool(bool value) {
    JsonValue v;
    v.value_ = value;
    return v;
}

JsonValue JsonValue::Number(double value, std::string text) {
    JsonValue v;
    v.value_ = NumberValue{value, std::move(text)};
    return v;
}

JsonValue JsonValue::String(std::string value) {
    JsonValue v;
    v.value_ = std::move(value);
    return v;
}

// Arrays and objects are held through a shared pointer, so copies of a JsonValue share one
// container.
JsonValue JsonValue::MakeArray(Array values) {
    JsonValue v;
    v.value_ = std::make_shared<Array>(std::move(values));
    return v;
}

JsonValue JsonValue::MakeObject(Object members) {
    JsonValue v;
    v.value_ = std::make_shared<Object>(std::move(members));
    return v;
}

std::optional<int64_t> JsonValue::AsInteger() const {
    // Only for number values: std::get throws std::bad_variant_access on any other kind.
    const NumberValue& number = std::get<NumberValue>(value_);
    int64_t integer = 0;
    const char* begin = number.text.data();
    const char* end = begin + number.text.size();
    auto [stop, ec] = std::from_chars(begin, end, integer);
    // The source text is tried first, so integers past a double's precision, such as
    // 9007199254740993, stay exact.
    if (ec == std::errc() && stop == end) return integer;
    // 1e3 or 2.0: accept when the value is integral and in range.
    if (std::isfinite(number.value) && std::trunc(number.value) == number.value &&
        std::fabs(number.value) < 9.0e15) {
        return int64_t(number.value);
    }
    return std::nullopt;
}

// Linear search in text order; the parser never builds an object with repeated names, so the first
// match is the only one.
const JsonValue* JsonValue::Find(std::string_view key) const {
    if (!IsObject()) return nullptr;
    for (const auto& [name, value] : AsObject())
        if (name == key) return &value;
    return nullptr;
}

const char* JsonValue::KindName() const {
    if (IsNull()) return "null";
    if (IsBool()) return "boolean";
    if (IsNumber()) return "number";
    if (IsString()) return "string";
    if (IsArray()) return "array";
    return "object";
}

namespace {

class Parser {
  public:
    explicit Parser(std::string_view text) : text_(text) {}

    JsonParseResult Run() {
        SkipBlanks();
        // Depth 0 at the top; each array or object adds one for its values.
        auto value = ParseValue(0);
        if (!value) return error_;
        SkipBlanks();
        // Anything but blanks after the top-level value fails here.
        if (pos_ != text_.size()) return Fail("unexpected text after the JSON value");
        return std::move(*value);
    }

  private:
    JsonError Fail(std::string message) {
        if (error_.message.empty()) {
            error_.message = std::move(message);
            error_.line = 1;
            error_.column = 1;
            for (size_t i = 0; i < pos_ && i < text_.size(); ++i) {
                if (text_[i] == '\n') {
                    ++error_.line;
                    error_.column = 1;
                } else {
                    ++error_.column;
                }
            }
        }
        return error_;
    }

    bool AtEnd() const { return pos_ >= text_.size(); }
    // Returns '\0' at the end, which matches no case in ParseValue and so reaches its failure
    // message.
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

    void SkipBlanks() {
        // Only the four JSON blanks; form feeds and other spaces are not skipped.
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r'))
            ++pos_;
    }

    bool Literal(std::string_view word) {
        // substr stops at the end of the text, so a cut-off word such as "tru" fails without
        // reading past it.
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    std::optional<JsonValue> ParseValue(size_t depth) {
        // Bounds the recursion, so deeply nested input fails with a message instead of using up
        // the stack.
        if (depth > kJsonMaxDepth) {
            Fail("nesting deeper than " + std::to_string(kJsonMaxDepth) + " levels");
            return std::nullopt;
        }
        switch (Peek()) {
            case '{':
                return ParseObject(depth);
            case '[':
                return ParseArray(depth);
            case '"': {
                auto text = ParseString();
                if (!text) return std::nullopt;
                return JsonValue::String(std::move(*text));
            }
            case 't':
                if (Literal("true")) return JsonValue::Bool(true);
                break;
            case 'f':
                if (Literal("false")) return JsonValue::Bool(false);
                break;
            case 'n':
                if (Literal("null")) return JsonValue::Null();
                break;
            default:
                // Numbers start with '-' or a digit only; a leading '+' or '.' fails below.
                if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9')) return ParseNumber();
        }
        Fail(AtEnd() ? "the text ends where a value should be" : "a value was expected here");
        return std::nullopt;
    }

    std::optional<JsonValue> ParseObject(size_t depth) {
        // Entered with pos_ on the '{'; members stay in the order written.
        ++pos_;  // {
        JsonValue::Object members;
        SkipBlanks();
        if (Peek() == '}') {
            ++pos_;
            return JsonValue::MakeObject(std::move(members));
        }
        for (;;) {
            SkipBlanks();
            if (Peek() != '"') {
                Fail("a member name in double quotes was expected");
                return std::nullopt;
            }
            const size_t keyPos = pos_;
            auto key = ParseString();
            if (!key) return std::nullopt;
            // On a repeated name the position goes back to that name's opening quote, so the error
            // points at the second occurrence.
            for (const auto& member : members) {
                if (member.first == *key) {
                    pos_ = keyPos;
                    Fail("the member \"" + *key + "\" appears twice");
                    return std::nullopt;
                }
            }
            SkipBlanks();
            if (Peek() != ':') {
                Fail("':' was expected after the member name");
                return std::nullopt;
            }
            ++pos_;
            SkipBlanks();
            auto value = ParseValue(depth + 1);
            if (!value) return std::nullopt;
            members.emplace_back(std::move(*key), std::move(*value));
            SkipBlanks();
            // After ',' the loop demands another name, so a trailing comma as in {"a":1,} fails.
            if (Peek() == ',') {
                ++pos_;
                continue;
            }
            if (Peek() == '}') {
                ++pos_;
                return JsonValue::MakeObject(std::move(members));
            }
            Fail("',' or '}' was expected");
            return std::nullopt;
        }
    }

    std::optional<JsonValue> ParseArray(size_t depth) {
        ++pos_;  // [
        JsonValue::Array values;
        SkipBlanks();
        if (Peek() == ']') {
            ++pos_;
            return JsonValue::MakeArray(std::move(values));
        }
        for (;;) {
            // No check for ']' after a comma, so [1,] fails in ParseValue with "a value was
            // expected here".
            SkipBlanks();
            auto value = ParseValue(depth + 1);
            if (!value) return std::nullopt;
            values.push_back(std::move(*value));
            SkipBlanks();
            if (Peek() == ',') {
                ++pos_;
                continue;
            }
            if (Peek() == ']') {
                ++pos_;
                return JsonValue::MakeArray(std::move(values));
            }
            Fail("',' or ']' was expected");
            return std::nullopt;
        }
    }

    std::optional<uint32_t> Hex4() {
        // Exactly four hex digits: from_chars with base 16 takes either case but no sign or
        // prefix, and the stop check rejects "12G4".
        if (pos_ + 4 > text_.size()) return std::nullopt;
        uint32_t value = 0;
        auto [stop, ec] = std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, value, 16);
        if (ec != std::errc() || stop != text_.data() + pos_ + 4) return std::nullopt;
        pos_ += 4;
        return value;
    }

    static void AppendUtf8(std::string& out, uint32_t point) {
        if (point < 0x80) {
            out += char(point);
        } else if (point < 0x800) {
            out += char(0xC0 | point >> 6);
            out += char(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            out += char(0xE0 | point >> 12);
            out += char(0x80 | (point >> 6 & 0x3F));
            out += char(0x80 | (point & 0x3F));
        } else {
            out += char(0xF0 | point >> 18);
            out += char(0x80 | (point >> 12 & 0x3F));
            out += char(0x80 | (point >> 6 & 0x3F));
            out += char(0x80 | (point & 0x3F));
        }
    }

    std::optional<uint32_t> EscapedCodePoint() {
        auto high = Hex4();
        if (!high) return std::nullopt;
        if (*high < 0xD800 || *high > 0xDFFF) return high;
        if (*high > 0xDBFF || !Literal("\\u")) return std::nullopt;
        auto low = Hex4();
        if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
        return 0x10000 + ((*high - 0xD800) << 10) + (*low - 0xDC00);
    }

    std::optional<std::string> ParseString() {
        ++pos_;  // opening quote
        std::string out;
        while (!AtEnd()) {
            // Bytes of 0x20 and above are copied as they are, so the result has whatever encoding
            // the input had, unchecked.
            const auto c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"') {
                ++pos_;
                return out;
            }
            if (c < 0x20) {
                Fail("a control character inside a string must be escaped");
                return std::nullopt;
            }
            if (c != '\\') {
                out += char(c);
                ++pos_;
                continue;
            }
            // A backslash at the very end reads '\0' here and is reported as an unknown escape.
            ++pos_;
            const char escape = Peek();
            ++pos_;
            switch (escape) {
                case '"':
                case '\\':
                case '/':
                    out += escape;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    // pos_ is past the 'u'; two back is the backslash, where an error is placed.
                    const size_t escapeStart = pos_ - 2;
                    auto point = EscapedCodePoint();
                    if (!point) {
                        pos_ = escapeStart;
                        Fail("a \\u escape needs four hexadecimal digits (pairs for surrogates)");
                        return std::nullopt;
                    }
                    AppendUtf8(out, *point);
                    break;
                }
                default:
                    // Back onto the escape character so the error points at it.
                    --pos_;
                    Fail("unknown escape in a string");
                    return std::nullopt;
            }
        }
        Fail("a string is not closed");
        return std::nullopt;
    }

    std::optional<JsonValue> ParseNumber() {
        const size_t start = pos_;
        const auto digits = [&] {
            const size_t from = pos_;
            while (!AtEnd() && Peek() >= '0' && Peek() <= '9') ++pos_;
            return pos_ - from;
        };
        if (Peek() == '-') ++pos_;
        // A leading zero ends the integer part: in "01" the number is just 0, and the 1 is left
        // for the caller.
        if (Peek() == '0') {
            ++pos_;
        } else if (digits() == 0) {
            Fail("a digit was expected");
            return std::nullopt;
        }
        if (Peek() == '.') {
            ++pos_;
            if (digits() == 0) {
                Fail("a digit was expected after the decimal point");
                return std::nullopt;
            }
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++pos_;
            if (Peek() == '+' || Peek() == '-') ++pos_;
            if (digits() == 0) {
                Fail("a digit was expected in the exponent");
                return std::nullopt;
            }
        }
        std::string text(text_.substr(start, pos_ - start));
        // from_chars ignores the locale, unlike strtod.
        double value = 0;
        // from_chars reports 1e400 as out of range; the position goes back to the number's start
        // for the error.
        auto [stop, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || stop != text.data() + text.size() || !std::isfinite(value)) {
            pos_ = start;
            Fail("the number is out of range");
            return std::nullopt;
        }
        return JsonValue::Number(value, std::move(text));
    }

    // A view: the parsed text must outlive the Parser, which ParseJson keeps to one call.
    std::string_view text_;
    size_t pos_ = 0;
    JsonError error_;
};

}  // namespace

JsonParseResult ParseJson(std::string_view text) {
    return Parser(text).Run();
}

}  // namespace qelcli
