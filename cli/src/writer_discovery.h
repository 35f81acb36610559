// The writers attached to this computer, as the library lists them: USB writers first, then
// virtual writers in name order, each marked with whether this program drives it.
#pragma once

#include <string>
#include <vector>

namespace qelcli {

struct WriterEntry {
    enum class Kind { kUsb, kVirtual };
    Kind kind = Kind::kVirtual;
    std::string name;  // virtual: NAME; USB: "usb:SERIAL", or "usb:N" without a serial number
    std::string description;
    std::string serial;
    bool usable = false;  // this program drives a writer with this description
    // What QelFlshOpen takes to open exactly this writer: the virtual writer's name or the USB
    // serial number (empty for a USB writer without one).
    std::string libraryName;
};

// The attached writers, from the library.
std::vector<WriterEntry> ListWriters();

const char* KindWord(WriterEntry::Kind kind);

}  // namespace qelcli
