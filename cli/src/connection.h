// Reaching the writer for a command: choose it, open a session on it by name, open the link, and
// run the initialization that loads the writer's lists, its default
// setting file and its parameter file into the session, as the GUI does when it starts.
#pragma once

#include <memory>
#include <string_view>
#include <variant>

#include "command_context.h"
#include "writer_choice.h"

namespace qelcli {

struct Connection {
    WriterEntry writer;
    std::unique_ptr<Session> session;

    // Tells the writer the PC session ends (as the GUI does when it closes), unless the link is
    // known to be gone.
    void Quit(const Outcome& last);
};

// The connection, or the exit code of a failure that has been reported already.
// `firmwareFaultAllowed`: an initialization that ends with the writer's firmware-update error
// (a socket reported a fault, or the last update failed) still connects, with the failure as a
// note, so that the firmware can be renewed or the writer's state shown; every other command
// stops there, naming the faulty sockets.
std::variant<Connection, ExitCode> Connect(Context& context, std::string_view command,
                                           bool firmwareFaultAllowed = false);

// The initialization request (it reloads the session's lists and default setting).
Request StartRequest();

}  // namespace qelcli
