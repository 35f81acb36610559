// Reading the JSON an operator writes (set-up files), through nlohmann-json, with what an
// untrusted file needs on top of it: nesting is limited, a member named twice in one object is
// refused (a set-up that says two things about one field is ambiguous), and every fault names
// its line and column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace qelcli {

// Members stay in file order, so the first fault found is the first one in the file.
using Json = nlohmann::ordered_json;

struct JsonError {
    size_t line = 1;
    size_t column = 1;
    std::string message;
};

using JsonParseResult = std::variant<Json, JsonError>;

// Objects and arrays nest at most this deep.
inline constexpr size_t kJsonMaxDepth = 32;

// One JSON text (RFC 8259, no comments).
JsonParseResult ParseJson(std::string_view text);

// The number as an integer when it is one exactly ("2.0" and "1e3" are, "2.5" is not); nullopt
// for anything else, and for integers beyond what a double holds exactly when written as a
// fraction or exponent.
std::optional<int64_t> IntegerOf(const Json& value);

}  // namespace qelcli
