// The --sockets option: "all", or socket numbers and ranges such as "1,3,5-8".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "commands/socket_set.h"
#include "language.h"

namespace qelcli {

using qel::commands::SocketSet;

// `sockets` is the writer's socket count. Duplicates are allowed ("1,1-2"); empty items,
// reversed ranges and numbers outside 1..sockets are faults, described in the returned text.
std::variant<SocketSet, std::string> ParseSocketList(std::string_view text, unsigned sockets,
                                                     Language language);

// The sockets a command follows: the chosen ones (`all`: every fitted one) of a writer whose
// fitted sockets are `fitted`. A list that cannot be read, a chosen socket that is not fitted and
// a writer without a fitted socket are faults, described in the returned text, so that nothing
// starts and nothing is reported as done on no socket: a returned set is never empty.
std::variant<SocketSet, std::string> ChosenFittedSockets(const std::string& text,
                                                         const SocketSet& fitted, unsigned sockets,
                                                         Language language);

// "1,3,5-8" form of a set; "" for none.
std::string SocketListText(const SocketSet& set);

}  // namespace qelcli
