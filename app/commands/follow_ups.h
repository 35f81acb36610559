// The request a successfully completed one leads to when a front end chains them as the
// operator's program does: a stored file changes the writer's lists, so the initialization
// runs again; a downloaded image is read back as information; the start button starts the EPV.
// Requests that need the operator first (set-up dialog, next read socket) are not chained here.
#pragma once

#include <optional>

#include "devctl/qel.h"
#include "request_table.h"

namespace qel::commands {

// `serialEpvArmed`: the operator armed the serial-number EPV, which then replaces the EPV.
std::optional<RequestKind> FollowUpOf(RequestKind done, const SessionBlock& session,
                                      bool serialEpvArmed);

}  // namespace qel::commands
