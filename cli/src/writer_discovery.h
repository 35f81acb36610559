// The writers attached to this computer: USB writers (FTDI interface chips, enumerated first,
// as the library does) and virtual writers (NAME.sock, NAME.desc and NAME.serial in the writer
// directory).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cli_variant.h"

namespace qelcli {

struct WriterEntry {
    enum class Kind { kUsb, kVirtual };
    Kind kind = Kind::kVirtual;
    std::string name;  // virtual: NAME; USB: "usb:SERIAL", or "usb:N" without a serial number
    std::string description;
    std::string serial;
    bool usable = false;              // this program drives a writer with this description
    std::filesystem::path directory;  // virtual writers: where their files are
};

// $QEL_WRITER_DIR, else $XDG_RUNTIME_DIR/qel-writers, else /tmp/qel-writers-UID.
std::filesystem::path WriterDirectory();

// Virtual writers of `directory` in name order: every NAME.sock with a readable NAME.desc.
std::vector<WriterEntry> ListVirtualWriters(const std::filesystem::path& directory,
                                            const CliVariant& variant);

// USB writers; empty when USB cannot be used at all (no access, no libusb).
std::vector<WriterEntry> ListUsbWriters(const CliVariant& variant);

// USB writers first, then virtual ones, as the library enumerates them.
std::vector<WriterEntry> ListWriters(const CliVariant& variant);

const char* KindWord(WriterEntry::Kind kind);

}  // namespace qelcli
