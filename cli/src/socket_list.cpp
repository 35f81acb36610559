/*
 * Parses the socket option into a bit set in which socket n is bit n-1, checks the set against the
 * writer's fitted sockets, and writes a set back in the same list form.
 */
#include "socket_list.h"

#include <charconv>

#include "ui_texts.h"

namespace qelcli {
namespace {

std::optional<unsigned> SocketNumber(std::string_view text, unsigned sockets) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole item must be digits that from_chars consumes completely, so "", " 3", "+3" and
    // "3a" all fail.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < 1 || value > sockets) return std::nullopt;
    return value;
}

}  // namespace

std::variant<SocketSet, std::string> ParseSocketList(std::string_view text, unsigned sockets,
                                                     Language language) {
    const std::string range = "1.." + std::to_string(sockets);
    SocketSet set;
    // "all" sets bits 0 through sockets-1 without any parsing.
    if (text == "all") {
        for (unsigned i = 0; i < sockets; ++i) set.set(i);
        return set;
    }
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string_view item =
            text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        // A dash splits a range: "5-8" gives 5 and 8, and "3" gives 3 for both. "5-", or an empty
        // item such as the one after a trailing comma, fails as unknown.
        const size_t dash = item.find('-');
        const auto first = SocketNumber(item.substr(0, dash), sockets);
        const auto last =
            dash == std::string_view::npos ? first : SocketNumber(item.substr(dash + 1), sockets);
        if (!first || !last) return Say(Text::kSocketItemUnknown, language, {item, range});
        if (*last < *first) return Say(Text::kSocketItemFalling, language, {item});
        // A socket named twice just sets the same bit again.
        for (unsigned s = *first; s <= *last; ++s) set.set(s - 1);
        if (comma == std::string_view::npos) return set;
        start = comma + 1;
    }
}

std::variant<SocketSet, std::string> ChosenFittedSockets(const std::string& text,
                                                         const SocketSet& fitted, unsigned sockets,
                                                         Language language) {
    auto parsed = ParseSocketList(text, sockets, language);
    if (auto* reason = std::get_if<std::string>(&parsed))
        return Say(Text::kBadSocketList, language, {text, *reason});
    if (fitted.none()) return Say(Text::kNoSocketFitted, language);
    const SocketSet chosen = std::get<SocketSet>(parsed);
    // "all" keeps only the fitted sockets. An explicit list instead fails on its first unfitted
    // socket: choosing 3 with sockets 1 and 2 fitted reports "3" and "1-2".
    if (text == "all") return chosen & fitted;
    for (unsigned i = 0; i < sockets; ++i) {
        if (chosen.test(i) && !fitted.test(i))
            return Say(Text::kSocketNotFitted, language,
                       {std::to_string(i + 1), SocketListText(fitted)});
    }
    return chosen;
}

std::string SocketListText(const SocketSet& set) {
    std::string out;
    for (unsigned i = 0; i < set.size(); ++i) {
        if (!set.test(i)) continue;
        unsigned j = i;
        while (j + 1 < set.size() && set.test(j + 1)) ++j;
        if (!out.empty()) out += ',';
        out += std::to_string(i + 1);
        if (j > i) out += "-" + std::to_string(j + 1);
        i = j;
    }
    return out;
}

}  // namespace qelcli
