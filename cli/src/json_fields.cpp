/*
 * Merges event field sets and writes one as a compact JSON line.
 */
#include "json_fields.h"

namespace qelcli {

JsonObject& JsonObject::Merge(const JsonObject& other) {
    for (const auto& member : other.json_.items()) json_[member.key()] = member.value();
    return *this;
}

std::string JsonObject::Text() const {
    // Indent -1 writes no newlines.
    return json_.dump(-1, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

}  // namespace qelcli
