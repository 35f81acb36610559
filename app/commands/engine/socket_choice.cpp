/*
 * Tells the read-back dialog which sockets to offer and turns the operator's ticks into 1-based
 * socket numbers. A socket is offered when the session reports a unit fitted in it.
 */
#include "socket_choice.h"

#include <commands/session_facts.h>

namespace qelshell {

SocketFlags OfferedSockets(const SessionBlock& session, unsigned sockets) {
    SocketFlags offered{};
    // The loop stops at the smaller of `sockets` and the flag array's size; later flags stay
    // false.
    for (unsigned i = 0; i < sockets && i < offered.size(); ++i)
        offered[i] = qel::commands::SocketVersionOf(session, i).fitted;
    return offered;
}

std::vector<unsigned> ChosenSockets(const SocketFlags& chosen, const SocketFlags& offered) {
    std::vector<unsigned> sockets;
    for (unsigned i = 0; i < chosen.size(); ++i)
        if (chosen[i] && offered[i]) sockets.push_back(i + 1);
    return sockets;
}

}  // namespace qelshell
