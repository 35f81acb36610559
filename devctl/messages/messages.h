// Result-code texts in English and Japanese. The record texts follow the session's
// EnglishMessages flag; a code without a text (or beyond a table) yields "".
#pragma once

#include <cstdint>

namespace qel::messages {

// Writer error table (status byte of a writer answer), codes 0..37 (Japanese table 0..38).
// Code 32 names the product of the variant this library is built for.
const char* WriterErrorText(uint32_t code, bool english);

// Target status table (per-socket status), codes 0..45.
const char* TargetStatusText(uint32_t code, bool english);

// Fixed texts of the library's failure reports.
enum class Fixed {
    ErrorNoticeTitle,       // "Error notice from the Target"
    TargetCommFailure,      // "A wrong point occurred in the communications with the target"
    EpvFailureTitle,        // "EPV failure"
    ChecksumFailureTitle,   // "Check Sum Command failure"
    InitFailureTitle,       // "Initialization failure"
    UsbError,               // "USB error"
    SequenceAborted,        // "Sequence Aborted."
    AbortOk,                // "ABORT ok."
    OthersAbnormal,         // "Others are abnormal " (writer status 255 at initialization)
    OtherErrors,            // "They are other errors " (single: target code 46 and above)
};
const char* FixedText(Fixed which, bool english);

}  // namespace qel::messages
