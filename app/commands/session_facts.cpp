/*
 * Reads fixed fields of a SessionBlock into plain values: socket versions and fitted sockets, the
 * writer version, the parameter and setting lists and the default slot. Texts come from fixed
 * fields through FieldText. List counts and slot numbers are clamped or checked before use.
 */
#include "session_facts.h"

#include <cstdio>
#include <cstring>

namespace qel::commands {
namespace {

// A fitted socket with this byte in either version byte counts as faulty.
constexpr uint8_t kFaultByte = 0xEE;
// Default slots are accepted only from 1 up to this number.
constexpr uint8_t kLastSlot = 8;

}  // namespace

// The index is not checked here; FittedSockets limits it to QelSOCKETS. Two 0xFF bytes mean no
// socket, and a fault is only reported for a fitted socket.
SocketVersion SocketVersionOf(const SessionBlock& block, unsigned index) {
    uint8_t bytes[2];
    std::memcpy(bytes, &block.SocketVersions[index], sizeof bytes);
    SocketVersion version;
    version.fitted = !(bytes[0] == 0xFF && bytes[1] == 0xFF);
    version.fault = version.fitted && (bytes[0] == kFaultByte || bytes[1] == kFaultByte);
    version.major = bytes[0];
    version.minor = bytes[1];
    return version;
}

std::string VersionText(uint8_t major, uint8_t minor) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%02u", major, minor);
    return text;
}

std::string WriterVersionText(const SessionBlock& block) {
    // The high byte is the major number and the low byte the minor, so 0x0203 reads "2.03".
    return VersionText(uint8_t(block.StartInfoValue >> 8), uint8_t(block.StartInfoValue));
}

SocketSet FittedSockets(const SessionBlock& block, unsigned sockets) {
    SocketSet set;
    for (unsigned i = 0; i < sockets && i < QelSOCKETS; ++i)
        if (SocketVersionOf(block, i).fitted) set.set(i);
    return set;
}

std::string FieldText(const char* field, size_t size) {
    // strnlen stops at `size`, so a field filled without a NUL is taken whole.
    return std::string(field, strnlen(field, size));
}

std::vector<StoredPrm> StoredPrms(const SessionBlock& block) {
    std::vector<StoredPrm> prms;
    // A count above the list's capacity is clamped to it.
    const uint32_t count = block.PrmCount < QelPRM_LIST_SIZE ? block.PrmCount : QelPRM_LIST_SIZE;
    for (uint32_t i = 0; i < count; ++i) {
        const PrmListEntry& entry = block.PrmList[i];
        StoredPrm prm;
        prm.number = ImageLe32(entry.Number, 0);
        prm.name = FieldText(entry.Name, sizeof entry.Name);
        prms.push_back(std::move(prm));
    }
    return prms;
}

bool HasPrm(const SessionBlock& block, uint32_t number) {
    // Rebuilds the whole list on each call.
    for (const StoredPrm& prm : StoredPrms(block))
        if (prm.number == number) return true;
    return false;
}

std::vector<StoredSlot> StoredSlots(const SessionBlock& block) {
    std::vector<StoredSlot> slots;
    // Walks every entry of the array. Only the low four bits give the slot, and a slot counts as
    // used when its parameter name is non-empty and does not begin with a space.
    for (const SetListEntry& entry : block.SetList) {
        StoredSlot slot;
        slot.slot = entry.Slot & 0x0F;
        slot.settingName = FieldText(entry.FirstName, sizeof entry.FirstName);
        slot.prmName = FieldText(entry.SecondName, sizeof entry.SecondName);
        slot.used = !slot.prmName.empty() && slot.prmName[0] != ' ';
        slots.push_back(std::move(slot));
    }
    return slots;
}

std::optional<unsigned> DefaultSlot(const SessionBlock& block) {
    // The valid flag is needed as well as a number from 1 to 8.
    if (!block.DefaultSetValid || block.DefaultSetNumber == 0 || block.DefaultSetNumber > kLastSlot)
        return std::nullopt;
    return block.DefaultSetNumber;
}

// The caller must ensure four bytes from `offset`. Bytes 01 02 03 04 give 0x04030201.
uint32_t ImageLe32(const uint8_t* image, size_t offset) {
    return uint32_t(image[offset]) | uint32_t(image[offset + 1]) << 8 |
           uint32_t(image[offset + 2]) << 16 | uint32_t(image[offset + 3]) << 24;
}

}  // namespace qel::commands
