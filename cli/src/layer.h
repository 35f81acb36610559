// The command line stands on the front-end layer (app/commands): its names are used here as
// the command line's own.
#pragma once

namespace qel::commands {}

namespace qelcli {
using namespace ::qel::commands;
}  // namespace qelcli
