// The --sockets option: "all", or socket numbers and ranges such as "1,3,5-8".
#pragma once

#include <bitset>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace qelcli {

using SocketSet = std::bitset<8>;  // bit i = socket i + 1

// `sockets` is the writer's socket count. Duplicates are allowed ("1,1-2"); empty items,
// reversed ranges and numbers outside 1..sockets are faults, described in the returned text.
std::variant<SocketSet, std::string> ParseSocketList(std::string_view text, unsigned sockets);

// "1,3,5-8" form of a set; "" for none.
std::string SocketListText(const SocketSet& set);

}  // namespace qelcli
