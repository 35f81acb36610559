// JSON in (set-up files, through the guarded reader) and out (--json events).
#include <gtest/gtest.h>

#include "json_fields.h"
#include "json_reader.h"

namespace qelcli {
namespace {

// The text has "b" before "a", so begin() yielding "b" shows that the reader keeps file order
// rather than sorting.
TEST(JsonReader, ReadsNestedValuesInFileOrder) {
    auto parsed =
        ParseJson(R"( {"b": [1, -2.5e1, true, null], "a": {"x": "\u00e9\ud83d\ude00"}} )");
    ASSERT_TRUE(std::holds_alternative<Json>(parsed));
    const Json& root = std::get<Json>(parsed);
    ASSERT_EQ(root.size(), 2u);
    EXPECT_EQ(root.begin().key(), "b");
    const Json& array = root.at("b");
    ASSERT_EQ(array.size(), 4u);
    EXPECT_EQ(IntegerOf(array[0]), 1);
    EXPECT_DOUBLE_EQ(array[1].get<double>(), -25.0);
    EXPECT_TRUE(array[2].get<bool>());
    EXPECT_TRUE(array[3].is_null());
    EXPECT_EQ(root.at("a").at("x").get<std::string>(), "\xC3\xA9\xF0\x9F\x98\x80");
}

// IntegerOf gives a value only when the number is a whole int64: 2.0 and 1e3 count, 2.5 and 1e300
// do not, and strings or booleans never do.
TEST(JsonReader, IntegersAreExactOrAbsent) {
    struct Case {
        const char* text;
        std::optional<int64_t> integer;
    };
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it comes out exact only if read
    // as an integer.
    const Case cases[] = {
        {"153600", 153600},
        {"-7", -7},
        {"2.0", 2},
        {"1e3", 1000},
        {"2.5", std::nullopt},
        {"9007199254740993", 9007199254740993},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},  // beyond int64: not silently wrapped
        {"-9223372036854775808", INT64_MIN},
        {"1e300", std::nullopt},
        {"\"12\"", std::nullopt},
        {"true", std::nullopt},
    };
    for (const Case& c : cases) {
        auto parsed = ParseJson(c.text);
        ASSERT_TRUE(std::holds_alternative<Json>(parsed)) << c.text;
        EXPECT_EQ(IntegerOf(std::get<Json>(parsed)), c.integer) << c.text;
    }
}

// Line and column are 1-based and mark where reading stopped: the repeated name, the leftover
// text, the end of input, the bad character, or just past an escape or number that cannot stand.
TEST(JsonReader, FaultsNameTheirPlace) {
    struct Case {
        const char* text;
        size_t line;
        size_t column;
        const char* says;  // part of the message
    };
    const Case cases[] = {
        {"{\"a\": 1,\n \"a\": 2}", 2, 2, "\"a\" appears twice"},
        {"{\"k\\\"\": 1, \"k\\\"\": 2}", 1, 12, "appears twice"},  // escaped quote in the name
        {"{\"a\": {\"b\": 1, \"b\": 2}}", 1, 16, "\"b\" appears twice"},
        {"[{\"a\": 1}, {\"a\": 1, \"c\": 0, \"a\": 3}]", 1, 29, "\"a\" appears twice"},
        {"{\"a\": 01}", 1, 8, ""},  // leading zero leaves text behind
        {"[1, 2", 1, 6, ""},        // cut short
        {"{\"a\" 1}", 1, 6, ""},    // missing colon
        {"\"tab\there\"", 1, 5, "control character"},
        {"\"\\ud800\"", 1, 8, "surrogate"},  // lone surrogate
        {"[1,\n 1e400]", 2, 7, "overflow"},  // out of range: named once read
        {"", 1, 1, ""},
        {"{} {}", 1, 4, ""},
        {"{\"a\": 1 /* no */}", 1, 9, ""},  // comments are not JSON
    };
    for (const Case& c : cases) {
        auto parsed = ParseJson(c.text);
        ASSERT_TRUE(std::holds_alternative<JsonError>(parsed)) << c.text;
        const JsonError& error = std::get<JsonError>(parsed);
        EXPECT_EQ(error.line, c.line) << c.text << ": " << error.message;
        EXPECT_EQ(error.column, c.column) << c.text << ": " << error.message;
        // An empty says matches any message, so those cases check only the place.
        EXPECT_NE(error.message.find(c.says), std::string::npos) << c.text << ": " << error.message;
        EXPECT_FALSE(error.message.empty());
        // Messages must not carry the text of the underlying library's exceptions.
        EXPECT_EQ(error.message.find("json.exception"), std::string::npos) << error.message;
    }
}

// Duplicates are tracked per object, and names are compared exactly, so a change of case or a
// trailing space makes a different name.
TEST(JsonReader, TheSameNameInDifferentObjectsIsNoDuplicate) {
    for (const char* text :
         {R"({"a": {"x": 1}, "b": {"x": 2}, "x": 3})",
          R"([{"a": 1}, {"a": 1}, {"b": {"a": [{"a": 0}]}}])", R"({"a": 1, "A": 2, "a ": 3})"}) {
        EXPECT_TRUE(std::holds_alternative<Json>(ParseJson(text))) << text;
    }
}

// Depth is checked as brackets open, so even 100000 unclosed brackets fail at the first one too
// deep, not at the end of input.
TEST(JsonReader, DeepNestingIsRefusedNotRecursedInto) {
    struct Case {
        std::string text;
        bool accepted;
        size_t column;  // of the first bracket too deep, when refused
    };
    const auto nested = [](size_t depth, char open, char close) {
        return std::string(depth, open) + std::string(depth, close);
    };
    std::string objects;
    // Each {"a": opens one level in five characters, and the loop opens one level more than
    // allowed.
    for (size_t i = 0; i <= kJsonMaxDepth; ++i) objects += "{\"a\":";
    objects += "1" + std::string(kJsonMaxDepth + 1, '}');
    // The first bracket past kJsonMaxDepth is refused at its own column; for the objects that is
    // kJsonMaxDepth * 5 + 1, the brace after the last allowed level.
    const Case cases[] = {
        {nested(kJsonMaxDepth, '[', ']'), true, 0},
        {nested(kJsonMaxDepth + 1, '[', ']'), false, kJsonMaxDepth + 1},
        {objects, false, kJsonMaxDepth * 5 + 1},  // after 32 times {"a":
        {std::string(100000, '['), false, kJsonMaxDepth + 1},
    };
    for (const Case& c : cases) {
        auto parsed = ParseJson(c.text);
        EXPECT_EQ(std::holds_alternative<Json>(parsed), c.accepted) << c.text.substr(0, 40);
        if (auto* error = std::get_if<JsonError>(&parsed)) {
            EXPECT_NE(error->message.find("nesting"), std::string::npos) << error->message;
            EXPECT_EQ(error->column, c.column);
        }
    }
}

TEST(JsonFields, TextIsValidJsonWhateverTheWriterSent) {
    struct Case {
        std::string text;
        std::string written;
    };
    // A cut-off sequence at the end becomes one replacement, while each byte of an encoded
    // surrogate gets its own.
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line\r\n\t", "\"line\\r\\n\\t\""},
        {std::string("\x01\0", 2), "\"\\u0001\\u0000\""},
        {"ソケット", "\"ソケット\""},
        {"\xFF\xC3", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},  // invalid bytes become U+FFFD
        {"ok\xE3\x82", "\"ok\xEF\xBF\xBD\""},          // a cut-off sequence
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // an encoded surrogate
    };
    for (const Case& c : cases) {
        // Text escapes quotes, backslashes and control characters, keeps valid UTF-8 and replaces
        // invalid bytes; accept confirms each line parses as JSON.
        const std::string line = JsonObject().Add("text", c.text).Text();
        EXPECT_EQ(line, "{\"text\":" + c.written + "}");
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;
    }
}

TEST(JsonFields, MembersKeepTheirOrderAndNest) {
    JsonObject object;
    // Add returns the object, so calls chain, and members keep the order they were added in.
    object.Add("event", "socket").Add("socket", 3u).Add("ok", false).AddNull("serial");
    object.Add("list", std::vector<JsonObject>{JsonObject().Add("n", 1), JsonObject()});
    // 4000000000 must come out unsigned, not wrapped negative.
    object.Add("code", uint32_t(4000000000u)).Add("delta", -2);
    EXPECT_EQ(object.Text(),
              R"({"event":"socket","socket":3,"ok":false,"serial":null,"list":[{"n":1},{}],)"
              R"("code":4000000000,"delta":-2})");

    // Merging appends new members and replaces a repeated one in place, so a line never
    // carries one name twice.
    JsonObject head;
    head.Add("event", "result").Add("code", 0);
    head.Merge(JsonObject().Add("code", 7).Add("text", "x"));
    EXPECT_EQ(head.Text(), R"({"event":"result","code":7,"text":"x"})");
    // An object with no members is Empty and writes as {}.
    EXPECT_TRUE(JsonObject().Empty());
    EXPECT_EQ(JsonObject().Text(), "{}");
}

}  // namespace
}  // namespace qelcli
