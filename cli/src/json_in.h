// A small JSON reader for the set-up files the operator writes. The text is untrusted: nesting
// is limited, numbers are checked, and every fault names its line and column.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qelcli {

class JsonValue {
  public:
    using Array = std::vector<JsonValue>;
    using Object = std::vector<std::pair<std::string, JsonValue>>;  // in file order

    JsonValue() = default;
    static JsonValue Null() { return JsonValue(); }
    static JsonValue Bool(bool value);
    static JsonValue Number(double value, std::string text);
    static JsonValue String(std::string value);
    static JsonValue MakeArray(Array values);
    static JsonValue MakeObject(Object members);

    bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
    bool IsBool() const { return std::holds_alternative<bool>(value_); }
    bool IsNumber() const { return std::holds_alternative<NumberValue>(value_); }
    bool IsString() const { return std::holds_alternative<std::string>(value_); }
    bool IsArray() const { return std::holds_alternative<std::shared_ptr<Array>>(value_); }
    bool IsObject() const { return std::holds_alternative<std::shared_ptr<Object>>(value_); }

    bool AsBool() const { return std::get<bool>(value_); }
    double AsDouble() const { return std::get<NumberValue>(value_).value; }
    // The number as an integer when it is one exactly (no fraction, no exponent beyond it).
    std::optional<int64_t> AsInteger() const;
    const std::string& AsString() const { return std::get<std::string>(value_); }
    const Array& AsArray() const { return *std::get<std::shared_ptr<Array>>(value_); }
    const Object& AsObject() const { return *std::get<std::shared_ptr<Object>>(value_); }

    // Member of an object; null when absent or not an object.
    const JsonValue* Find(std::string_view key) const;

    // "null", "boolean", "number", "string", "array" or "object".
    const char* KindName() const;

  private:
    struct NumberValue {
        double value;
        std::string text;  // as written, for exact integer reading
    };
    std::variant<std::monostate, bool, NumberValue, std::string, std::shared_ptr<Array>,
                 std::shared_ptr<Object>>
        value_;
};

struct JsonError {
    size_t line = 1;
    size_t column = 1;
    std::string message;
};

using JsonParseResult = std::variant<JsonValue, JsonError>;

inline constexpr size_t kJsonMaxDepth = 32;

// Parses one JSON text (RFC 8259). Duplicate keys in an object are a fault: a set-up that says
// two things about one field is ambiguous.
JsonParseResult ParseJson(std::string_view text);

}  // namespace qelcli
