// The window's own message texts in both languages.
#pragma once

#include "language.h"

namespace qelshell {

enum class ShellText {
    QuitQuestion,
    NotAvailable,
    UsbError,
    NandHardwareBroke,
    NandDefaultRemoved,
    FlashOpenNg,
    LinkLostHint,
    NoWriterSession,
    WriterFirmwareOld,
    SingleFirmwareOld,
    UnitVersionsDiffer,
    UnitFirmwareOld,
    StartTimeout,
    NandWriteBroke,
    AbnormalSetErased,
    ReadError,
    WriteError,
};

const char* TextOf(ShellText id, Language language);

}  // namespace qelshell
