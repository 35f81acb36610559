// A set of the writer's sockets.
#pragma once

#include <bitset>

namespace qel::commands {

using SocketSet = std::bitset<8>;  // bit i = socket i + 1

}  // namespace qel::commands
