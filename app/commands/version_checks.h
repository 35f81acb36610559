// The version checks after a successful initialization. The results are data; the front end
// words them and decides what to block.
#pragma once

#include <cstdint>

#include "devctl/qel.h"

namespace qel::commands {

// A version as major byte × 256 + minor byte ("2.03" is 0x0203).
uint32_t VersionValue(uint8_t major, uint8_t minor);

enum class SocketVersionCheck {
    kOk,         // no socket fitted, or every fitted socket at one version of 2.02 or newer
    kDiffering,  // two fitted sockets carry different versions: the units need an update
    kOld,        // the one version is older than 2.02: the units need an update
};

struct GangVersionCheck {
    bool writerFirmwareOld = false;  // the gang writer's own firmware is older than 1.02
    SocketVersionCheck sockets = SocketVersionCheck::kOk;

    // A socket problem keeps every writer command but the firmware update disabled; an old
    // writer firmware is only a warning.
    bool UpdateRequired() const { return sockets != SocketVersionCheck::kOk; }
};

GangVersionCheck CheckGangVersions(const SessionBlock& session);

// The single writer's firmware is older than 2.03 (a warning; nothing is blocked).
bool SingleWriterFirmwareOld(const SessionBlock& session);

// Socket units (gang, `sockets` of them) or the single writer at 2.03 or older take a firmware
// image above 0xE000 bytes only after the template firmware has been sent first.
bool NeedsTemplateFirmware(const SessionBlock& session, unsigned sockets, uint32_t imageSize);

// The writer's own version: major byte high, minor byte low of the start answer.
uint32_t WriterVersionValue(const SessionBlock& session);

}  // namespace qel::commands
