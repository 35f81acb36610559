// The texts of the file commands (parameter and setting files, the stored-setting list, the
// setting-file entry and the log history) in both languages. Texts with %s / %02d / %d are
// formats filled by FormatText; the
// two languages may take the arguments in another order (%1$s, %2$02d).
#pragma once

#include <string>

#include "language.h"

namespace qelshell {

enum class FileText {
    // parameter file registration
    PrmFilter,
    PrmChoose,
    PrmRegisterQuestion,
    PrmRegisterCaption,  // %s: the product
    PrmNotReadable,
    PrmChecksum,
    PrmVersion,
    PrmOverwriteQuestion,
    // setting file download, upload and delete
    SetFilter,
    SetMissingQuestion,
    SetMissingCaption,
    SetPrmAbsent,
    SetVersion,
    SetWrongSize,
    SetNotSetting,
    SetCannotRead,
    SetForSingleWriter,
    // an output file that cannot be written
    CannotWrite,
    // the stored-setting list
    WarningCaption,
    ChooseNumber,
    InputSetName,
    SlotEmpty,
    DeleteCaption,
    DeleteQuestion,
    FetchCaption,
    DefaultNotOverwritten,
    RegisterRefusedCaption,
    RegisterQuestion,
    RegisterCaption,
    // the setting-file entry dialog
    SetNameTooLong,
    // the log history dialog
    LogHeading,
    LogMessageColumn,
    LogSaveLine,
    LogClearQuestion,
    LogClearCaption,
    AllFilesFilter,
};

const char* TextOf(FileText id, Language language);

// printf-style formatting of a text of the table.
std::string FormatText(const char* format, ...);

}  // namespace qelshell
