// Result-code texts in English and Japanese: the one table of writer error, target status and
// fixed texts, compiled into the library and into the front ends. Every text has static storage;
// a code without a text yields "".
#pragma once

#include <cstdint>
#include <string_view>

namespace qel::messages {

// Writer error table (status byte of a writer answer). Code 32 names the product, given as the
// product name ("Kestrin" or "Dovelin"); for any other name it has no text.
const char* WriterErrorText(uint32_t code, bool english, std::string_view product);

// Text of a result code a failure record carries without a table text of its own: the writer
// error table, or for the codes the library adds (QelERR_WRITER_IN_USE) their own text.
const char* ResultText(uint32_t code, bool english, std::string_view product);

// Target status table (per-socket status).
const char* TargetStatusText(uint32_t code, bool english);

// Fixed texts of the library's failure reports.
enum class Fixed {
    ErrorNoticeTitle,      // "Error notice from the Target"
    TargetCommFailure,     // "A wrong point occurred in the communications with the target"
    EpvFailureTitle,       // "EPV failure"
    ChecksumFailureTitle,  // "Check Sum Command failure"
    InitFailureTitle,      // "Initialization failure"
    UsbError,              // "USB error"
    SequenceAborted,       // "Sequence Aborted."
    AbortOk,               // "ABORT ok."
    OthersAbnormal,        // "Others are abnormal " (writer status 255 at initialization)
    OtherErrors,           // "They are other errors " (single: target code 46 and above)
    Count,                 // not a text: the number of fixed texts
};
const char* FixedText(Fixed which, bool english);

}  // namespace qel::messages
