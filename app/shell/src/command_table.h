// The main window's menus, commands and toolbar, as data. Menu captions are kept as stored
// (half-width katakana) and are the same in both languages; toolbar labels follow the language.
#pragma once

#include <cstdint>
#include <span>

#include "language.h"

namespace qelshell {

// Command numbers of the menu entries and toolbar buttons.
enum CommandId : int {
    kCmdSeparator = 0,
    kCmdSetup = 32772,
    kCmdBlank = 32774,
    kCmdErase = 32775,
    kCmdProgram = 32776,
    kCmdVerify = 32777,
    kCmdEpv = 32778,
    kCmdSecurity = 32780,
    kCmdChecksum = 32781,
    kCmdSignature = 32783,
    kCmdStoredChecksum = 32797,
    kCmdLogHistory = 32799,
    kCmdFirmware = 32805,
    kCmdPrmDownload = 32806,
    kCmdSetDelete = 32808,
    kCmdHexUpload = 32809,
    kCmdSetUpload = 32810,
    kCmdSetDownload = 32811,
    kCmdSerialEpv = 32813,
    kCmdRead = 32814,
    kCmdGangFirmware = 32815,
    kCmdUnitFirmware = 32816,
    kCmdHexDownload = 57601,
    kCmdAbout = 57664,
    kCmdQuit = 57665,
    // Not a stored entry: opens a new session after the link to the writer was lost.
    kCmdReconnect = 32900,
};

enum VariantMask : uint8_t { kGangOnly = 1, kSingleOnly = 2, kBothVariants = 3 };

// Which rule greys a command; the engine evaluates the rules, the window only applies them.
enum class EnableRule : uint8_t {
    Always,     // About, quit
    Writer,     // needs a working session with the writer and no operation running
    Device,     // as Writer, and the writer holds a default setting and an image
    Reconnect,  // only while the link to the writer is lost
    Verify,     // as Device, for a device family that can be read back
    Firmware,   // a session and no operation running; also while the units need an update
    Read,       // as Writer, and the current setting lets the targets be read back
    Stored,     // as Writer, while the writer holds a setting file
};

struct MenuRow {
    const char* caption;
    bool rightAligned;
};

struct CommandRow {
    int menu;  // index into Menus()
    int id;    // kCmdSeparator: a separator line
    const char* caption;
    const char* prompt;  // status-bar text; after '\n' the short tool tip
    uint8_t variants;
    bool initiallyGrey;
    EnableRule rule;
};

struct ToolRow {
    int id;            // kCmdSeparator: a gap between button groups
    const char* icon;  // resource path of the picture
    Bilingual label;
};

std::span<const MenuRow> Menus();
std::span<const CommandRow> Commands();
std::span<const ToolRow> ToolButtons();

// The row of a command, or null.
const CommandRow* FindCommand(int id);

}  // namespace qelshell
