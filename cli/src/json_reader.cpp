#include "json_reader.h"

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <set>
#include <vector>

namespace qelcli {
namespace {

// The parser's events carry no position, so the characters it has taken are counted on the
// way in: an iterator over the text that tells how far the parser has read.
class CountingIterator {
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator(const char* at, size_t* taken) : at_(at), taken_(taken) {}
    const char& operator*() const { return *at_; }
    CountingIterator& operator++() {
        ++at_;
        ++*taken_;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }

  private:
    const char* at_;
    size_t* taken_;
};

// A refusal of our own, thrown out of the parser callback; `offset` is where it applies.
struct Refusal {
    size_t offset;
    std::string message;
};

JsonError ErrorAt(std::string_view text, size_t offset, std::string message) {
    JsonError error;
    error.message = std::move(message);
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++error.line;
            error.column = 1;
        } else {
            ++error.column;
        }
    }
    return error;
}

// The opening quote of the string whose closing quote is at `close`: the nearest quote before it
// that no backslash escapes.
size_t OpeningQuote(std::string_view text, size_t close) {
    for (size_t at = close; at-- > 0;) {
        if (text[at] != '"') continue;
        size_t backslashes = 0;
        while (backslashes < at && text[at - 1 - backslashes] == '\\') ++backslashes;
        if (backslashes % 2 == 0) return at;
    }
    return close;
}

// nlohmann's text after its own "[json.exception...] parse error at line L, column C: " prefix;
// the position is ours, counted the same way for every fault.
std::string ReasonOf(const nlohmann::json::exception& fault) {
    const std::string_view what = fault.what();
    const auto prefixEnd = what.find("] ");
    std::string_view reason =
        prefixEnd == std::string_view::npos ? what : what.substr(prefixEnd + 2);
    if (reason.starts_with("parse error")) {
        if (const auto colon = reason.find(": "); colon != std::string_view::npos)
            reason.remove_prefix(colon + 2);
    }
    return std::string(reason);
}

// Watches the parser's events for what nlohmann accepts but a set-up file must not say.
class Guard {
  public:
    Guard(std::string_view text, const size_t& taken) : text_(text), taken_(taken) {}

    bool operator()(int depth, nlohmann::json::parse_event_t event, Json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        switch (event) {
            case Event::object_start:
            case Event::array_start:
                // The opening bracket is the last character taken.
                if (size_t(depth) >= kJsonMaxDepth)
                    throw Refusal{taken_ - 1, "nesting deeper than " +
                                                  std::to_string(kJsonMaxDepth) + " levels"};
                if (event == Event::object_start) keys_.emplace_back();
                break;
            case Event::key: {
                const std::string& key = parsed.get_ref<const std::string&>();
                if (!keys_.back().insert(key).second)
                    throw Refusal{OpeningQuote(text_, taken_ - 1),
                                  "the member \"" + key + "\" appears twice"};
                break;
            }
            case Event::object_end:
                keys_.pop_back();
                break;
            default:
                break;
        }
        return true;
    }

  private:
    std::string_view text_;
    const size_t& taken_;
    std::vector<std::set<std::string>> keys_;  // member names of each open object
};

}  // namespace

JsonParseResult ParseJson(std::string_view text) {
    size_t taken = 0;
    const CountingIterator begin(text.data(), &taken);
    const CountingIterator end(text.data() + text.size(), &taken);
    Guard guard(text, taken);
    try {
        return Json::parse(begin, end, std::ref(guard), /*allow_exceptions=*/true,
                           /*ignore_comments=*/false);
    } catch (const Refusal& refusal) {
        return ErrorAt(text, refusal.offset, refusal.message);
    } catch (const nlohmann::json::parse_error& fault) {
        // `byte` counts the characters read, the faulty one included (1-based).
        return ErrorAt(text, fault.byte == 0 ? 0 : fault.byte - 1, ReasonOf(fault));
    } catch (const nlohmann::json::exception& fault) {
        // A number out of range: reported once the parser has read past it.
        return ErrorAt(text, taken == 0 ? 0 : taken - 1, ReasonOf(fault));
    }
}

std::optional<int64_t> IntegerOf(const Json& value) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<uint64_t>();
        if (number > uint64_t(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return int64_t(number);
    }
    if (value.is_number_integer()) return value.get<int64_t>();
    if (!value.is_number_float()) return std::nullopt;
    // 1e3 or 2.0: accepted when integral and within what a double holds exactly.
    const double number = value.get<double>();
    if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.0e15)
        return int64_t(number);
    return std::nullopt;
}

}  // namespace qelcli
