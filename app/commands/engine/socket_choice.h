// The socket choice for reading targets back: which sockets the dialog offers and which of the
// operator's ticks are taken.
#pragma once

#include <devctl/qel.h>

#include <vector>

#include "transfer_host.h"

namespace qelshell {

// A socket is offered when a unit is fitted in it (its presence word is not 0xFFFF).
SocketFlags OfferedSockets(const SessionBlock& session, unsigned sockets);

// The chosen sockets (1-based, in order) among those offered; a tick on a socket that is not
// offered is not taken.
std::vector<unsigned> ChosenSockets(const SocketFlags& chosen, const SocketFlags& offered);

}  // namespace qelshell
