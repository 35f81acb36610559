#include <gtest/gtest.h>

#include "json_in.h"
#include "json_out.h"

namespace qelcli {
namespace {

TEST(JsonReader, ReadsNestedValuesInFileOrder) {
    auto parsed =
        ParseJson(R"( {"b": [1, -2.5e1, true, null], "a": {"x": "\u00e9\ud83d\ude00"}} )");
    ASSERT_TRUE(std::holds_alternative<JsonValue>(parsed));
    const JsonValue& root = std::get<JsonValue>(parsed);
    ASSERT_EQ(root.AsObject().size(), 2u);
    EXPECT_EQ(root.AsObject()[0].first, "b");
    const auto& array = root.Find("b")->AsArray();
    ASSERT_EQ(array.size(), 4u);
    EXPECT_EQ(array[0].AsInteger(), 1);
    EXPECT_DOUBLE_EQ(array[1].AsDouble(), -25.0);
    EXPECT_TRUE(array[2].AsBool());
    EXPECT_TRUE(array[3].IsNull());
    EXPECT_EQ(root.Find("a")->Find("x")->AsString(), "\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(JsonReader, IntegersAreExactOrAbsent) {
    struct Case {
        const char* text;
        std::optional<int64_t> integer;
    };
    const Case cases[] = {
        {"153600", 153600},
        {"-7", -7},
        {"2.0", 2},
        {"1e3", 1000},
        {"2.5", std::nullopt},
        {"9007199254740993", 9007199254740993},
        {"1e300", std::nullopt},
    };
    for (const Case& c : cases) {
        auto parsed = ParseJson(c.text);
        ASSERT_TRUE(std::holds_alternative<JsonValue>(parsed)) << c.text;
        EXPECT_EQ(std::get<JsonValue>(parsed).AsInteger(), c.integer) << c.text;
    }
}

TEST(JsonReader, FaultsNameTheirPlace) {
    struct Case {
        const char* text;
        size_t line;
        size_t column;
    };
    const Case cases[] = {
        {"{\"a\": 1,\n \"a\": 2}", 2, 2},  // duplicate member
        {"{\"a\": 01}", 1, 8},             // leading zero leaves text behind
        {"[1, 2", 1, 6},                   // cut short
        {"{\"a\" 1}", 1, 6},               // missing colon
        {"\"tab\there\"", 1, 5},           // raw control character
        {"\"\\ud800\"", 1, 2},             // lone surrogate
        {"[1e400]", 1, 2},                 // out of range
        {"", 1, 1},
        {"{} {}", 1, 4},
    };
    for (const Case& c : cases) {
        auto parsed = ParseJson(c.text);
        ASSERT_TRUE(std::holds_alternative<JsonError>(parsed)) << c.text;
        const JsonError& error = std::get<JsonError>(parsed);
        EXPECT_EQ(error.line, c.line) << c.text << ": " << error.message;
        EXPECT_EQ(error.column, c.column) << c.text << ": " << error.message;
        EXPECT_FALSE(error.message.empty());
    }
}

TEST(JsonReader, DeepNestingIsRefusedNotRecursedInto) {
    const std::string deep(100000, '[');
    auto parsed = ParseJson(deep);
    ASSERT_TRUE(std::holds_alternative<JsonError>(parsed));
    EXPECT_NE(std::get<JsonError>(parsed).message.find("nesting"), std::string::npos);
    std::string allowed = std::string(kJsonMaxDepth, '[') + std::string(kJsonMaxDepth, ']');
    EXPECT_TRUE(std::holds_alternative<JsonValue>(ParseJson(allowed)));
}

TEST(JsonWriter, QuotesEveryTextAsValidJson) {
    struct Case {
        std::string text;
        std::string quoted;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line\r\n\t", "\"line\\r\\n\\t\""},
        {std::string("\x01\x7F", 2), "\"\\u0001\\u007f\""},
        {"ソケット", "\"ソケット\""},
        {"\xFF\xC3", "\"\\u00ff\\u00c3\""},             // invalid UTF-8 bytes from a writer
        {"\xE3\x82", "\"\\u00e3\\u0082\""},             // cut-off sequence
        {"\xED\xA0\x80", "\"\\u00ed\\u00a0\\u0080\""},  // encoded surrogate
    };
    for (const Case& c : cases) EXPECT_EQ(JsonQuoted(c.text), c.quoted);
}

TEST(JsonWriter, ObjectKeepsOrderAndRoundTrips) {
    JsonObject object;
    object.Add("event", "socket").Add("socket", 3).Add("ok", false).AddNull("serial");
    object.AddRaw("list", JsonArray({"1", "\"x\""}));
    EXPECT_EQ(object.Text(),
              R"({"event":"socket","socket":3,"ok":false,"serial":null,"list":[1,"x"]})");
    auto parsed = ParseJson(object.Text());
    ASSERT_TRUE(std::holds_alternative<JsonValue>(parsed));
    EXPECT_EQ(std::get<JsonValue>(parsed).Find("socket")->AsInteger(), 3);
}

}  // namespace
}  // namespace qelcli
