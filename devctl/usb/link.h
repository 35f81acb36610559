// The session's one link to its writer: found by the writer's USB description, opened at the
// first reset and kept open for the rest of the session.
#pragma once

#include <cstdint>
#include <string_view>

#include "devctl/qel.h"

namespace qel::usb {

// Gang writers must carry exactly the description; single writers any description starting
// with it.
bool DescriptionMatches(std::string_view description);

// Finds and opens the writer; true when the link is open afterwards.
bool OpenLink(SessionBlock& session);
void CloseLink(SessionBlock& session);
bool LinkIsOpen(const SessionBlock& session);

// Copies the interface's serial number into DeviceSerial: 0, QelERR_LINK_CLOSED, or
// QelERR_NULL_HANDLE when the query failed.
uint32_t ReadDeviceInformation(SessionBlock& session);

}  // namespace qel::usb
