// The file commands' message texts and chooser filters in both languages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "file_dialogs.h"
#include "language.h"
#include "transfer_host.h"

namespace qelshell {

enum class TransferText {
    WarningCaption,
    NotHexFile,
    ImageTooLarge,
    FirmwareFileMissing,
    FirmwareDone,
    FileNotWritten,  // %s path, %s reason
    NoImageStored,
    NoDefaultSetting,
    ReadNotOffered,
    ReadRangeRefused,  // %s length
    NoTransferBuffer,
    FirmwareRefused,  // %s the writer's text
};

const char* TextOf(TransferText id, Language language);

// The loader's failure text for its error code (Japanese in both languages, as stored).
std::string LoadErrorText(uint32_t code);

// The program-file chooser's filters.
std::vector<FileFilter> ProgramFileFilters(Language language);

// The other choosers, one filter each.
enum class Chooser { SRecordFile, GangFirmware, UnitFirmware };
FileChoice ChoiceOf(Chooser chooser, Language language);

}  // namespace qelshell
