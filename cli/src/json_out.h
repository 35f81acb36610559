// One JSON object written on one line: the event format of --json.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qelcli {

// A JSON string literal, quotes included. Control characters and invalid UTF-8 bytes are
// escaped (the latter as \u00XX of the byte) so that any text from a writer stays valid JSON.
std::string JsonQuoted(std::string_view text);

class JsonObject {
  public:
    JsonObject& Add(std::string_view key, std::string_view value);
    JsonObject& Add(std::string_view key, const char* value) {
        return Add(key, std::string_view(value));
    }
    JsonObject& Add(std::string_view key, const std::string& value) {
        return Add(key, std::string_view(value));
    }
    JsonObject& Add(std::string_view key, int64_t value);
    JsonObject& Add(std::string_view key, uint32_t value) { return Add(key, int64_t(value)); }
    JsonObject& Add(std::string_view key, int value) { return Add(key, int64_t(value)); }
    JsonObject& Add(std::string_view key, bool value);
    JsonObject& AddNull(std::string_view key);
    // An already encoded JSON value (an object or an array).
    JsonObject& AddRaw(std::string_view key, std::string_view json);

    std::string Text() const { return "{" + body_ + "}"; }
    bool Empty() const { return body_.empty(); }

  private:
    void Key(std::string_view key);
    std::string body_;
};

// "[a,b,...]" of already encoded values.
std::string JsonArray(const std::vector<std::string>& encoded);

}  // namespace qelcli
