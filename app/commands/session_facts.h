// Readable facts of a session block after the initialization: versions, the fitted sockets,
// the stored-file lists and the default setting file's operation range.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devctl/qel.h"
#include "socket_set.h"

namespace qel::commands {

struct SocketVersion {
    bool fitted = false;
    bool fault = false;  // the socket reported a fault at start
    uint8_t major = 0;
    uint8_t minor = 0;
};

// Socket i (0-based), from the bytes as the writer sent them.
SocketVersion SocketVersionOf(const SessionBlock& block, unsigned index);
// "MAJOR.MINOR" with two-digit minor, as the writer's versions read ("2.03").
std::string VersionText(uint8_t major, uint8_t minor);
// The writer's own firmware version.
std::string WriterVersionText(const SessionBlock& block);

// Sockets fitted in the writer (the single writer: socket 1).
SocketSet FittedSockets(const SessionBlock& block, unsigned sockets);

// A NUL-terminated text inside a fixed field (a full field without NUL is taken whole).
std::string FieldText(const char* field, size_t size);

struct StoredPrm {
    uint32_t number = 0;  // the parameter-file number (little-endian in files and lists)
    std::string name;
};
std::vector<StoredPrm> StoredPrms(const SessionBlock& block);
bool HasPrm(const SessionBlock& block, uint32_t number);

struct StoredSlot {
    unsigned slot = 0;
    bool used = false;
    std::string settingName;
    std::string prmName;
};
std::vector<StoredSlot> StoredSlots(const SessionBlock& block);

// The default slot when the writer reported one.
std::optional<unsigned> DefaultSlot(const SessionBlock& block);

// Little-endian values of a setting or parameter image.
uint32_t ImageLe32(const uint8_t* image, size_t offset);

}  // namespace qel::commands
