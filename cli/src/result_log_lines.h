// The --log lines of a command's socket results: one line per socket report, with the writer's
// serial number, the stored image's CRC and the default setting's name. A line that cannot be
// written becomes a note; the command's own result stands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "connection.h"
#include "reporter.h"

namespace qelcli {

// The stored image's CRC as the writer reports it when asked; nullopt when it has none or the
// question fails (the log then says null).
std::optional<uint32_t> StoredImageCrc(Context& context, Connection& connection);

void LogResults(Context& context, const Connection& connection, const std::string& command,
                const std::vector<SocketReport>& reports, std::optional<uint32_t> imageCrc);

}  // namespace qelcli
