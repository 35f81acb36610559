// The records a transfer publishes. Every field a record's reader looks at is set here, so a
// ring slot reused after 1000 records never shows a stale title, DstCmd or Final flag.
//
// Only the records that end an operation have Val == Max == 100: the caller takes such a record
// as the end, so intermediate progress never goes above 99 even when its text says 100 %.
#pragma once

#include <cstdint>

#include "devctl/qel.h"

namespace qel::transfers {

// A progress record: `prefix` followed by the percentage, a blank and a percent sign.
void PostProgress(SessionBlock& session, const char* title, const char* prefix, uint32_t percent);

// A record of its own text at `percent` (Err 0). At 100 it ends the operation.
void PostNote(SessionBlock& session, const char* title, const char* text, uint32_t percent,
              uint32_t dstCmd = 0);

// The successful end of a transfer: two records at 100 %, the first with Final = 1 (the caller
// only fills its progress bar on it), the second with Final = 0 (the caller's completion).
void PostDoubleCompletion(SessionBlock& session, const char* title, const char* text);

// A failure record (Val = Max = 100, DstSts copied) with the text of `code`. Returns `code`.
uint32_t PostFailure(SessionBlock& session, uint32_t code, uint32_t dstCmd, const char* title);
// The same with a text of the caller's choice.
uint32_t PostFailure(SessionBlock& session, uint32_t code, uint32_t dstCmd, const char* title,
                     const char* text);

// Text of a failure code in the session's language: writer error texts for writer codes, the
// communication or USB texts for the link codes, the library's own texts for its refusals.
const char* FailureText(uint32_t code, bool english);

// True for the codes of a failed exchange (write or read failed or came up short).
bool IsLinkFailure(uint32_t code);

// Every transfer is one step: it ends the operation whatever its outcome.
uint32_t EndOperation(SessionBlock& session, uint32_t result);

}  // namespace qel::transfers
