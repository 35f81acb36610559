// The session's one link to its writer: found by the name the session was opened with, or by the
// writer's USB description, opened at the first reset and kept open for the rest of the session.
#pragma once

#include <cstdint>
#include <string_view>

#include "devctl/qel.h"

namespace qel::session {

// Gang writers must carry exactly the description; single writers any description starting
// with it.
bool DescriptionMatches(std::string_view description);

// Finds and opens the writer: the one SessionName names (its USB serial number or virtual writer
// name), or with an empty name the first whose description matches. 0 when the link is open
// afterwards; QelERR_WRITER_IN_USE when the writer is held by another program or session;
// QelERR_NO_WRITER otherwise.
uint32_t OpenLink(SessionBlock& session);
void CloseLink(SessionBlock& session);
bool LinkIsOpen(const SessionBlock& session);

// Copies the interface's serial number into DeviceSerial: 0, QelERR_LINK_CLOSED, or
// QelERR_NULL_HANDLE when the query failed.
uint32_t ReadDeviceInformation(SessionBlock& session);

}  // namespace qel::session
