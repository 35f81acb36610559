// The fields of one --json event, in the order they are added, written as one line through
// nlohmann-json.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace qelcli {

class JsonObject {
  public:
    using Json = nlohmann::ordered_json;

    // Any value nlohmann-json takes: texts, numbers, booleans, JsonObjects and vectors of them.
    template <typename T>
    JsonObject& Add(std::string_view key, const T& value) {
        json_[std::string(key)] = value;
        return *this;
    }
    JsonObject& AddNull(std::string_view key) {
        json_[std::string(key)] = nullptr;
        return *this;
    }
    // The members of `other` after these; a member of the same name takes the new value.
    JsonObject& Merge(const JsonObject& other);

    // One line of JSON. Texts from a writer need not be valid UTF-8: a byte that is not becomes
    // U+FFFD, so the line always is.
    std::string Text() const;
    bool Empty() const { return json_.empty(); }
    const Json& Value() const { return json_; }

  private:
    Json json_ = Json::object();
};

// Lets a JsonObject (or a vector of them) be a value of another.
inline void to_json(JsonObject::Json& json, const JsonObject& object) {
    json = object.Value();
}

}  // namespace qelcli
