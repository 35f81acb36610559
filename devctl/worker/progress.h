// Filling and handing out progress records. An operation prepares the record at WriteIndex
// (Title, DstSts, DstCmd, Final) and then publishes it with one of the posts below, which sets
// Seq, Err, Val, Max and Text, advances WriteIndex and notifies the session's window once.
#pragma once

#include <cstdint>

#include "devctl/qel.h"

namespace qel::worker {

// The record the next post will publish.
ProgressRecord& Pending(SessionBlock& session);
void SetTitle(SessionBlock& session, const char* title);
// Copies the session's DstSts into the pending record's DstSts (and DstCmd when given).
void CopyDstSts(SessionBlock& session, bool alsoDstCmd = false);

// Publishes the pending record with a printf-style text (at most 255 characters).
void Post(SessionBlock& session, uint32_t err, uint32_t percent, uint32_t total, const char* format,
          ...) __attribute__((format(printf, 5, 6)));

// Publishes a failure: Err, Val = Max = 100, DstSts copied, DstCmd, Title and Text as given
// (a null title leaves the pending title unchanged).
void ReportFailure(SessionBlock& session, uint32_t err, uint32_t dstCmd, const char* title,
                   const char* text);

// The same with an explicit DstSts for the record.
void ReportFailure(SessionBlock& session, uint32_t err, uint32_t dstSts, uint32_t dstCmd,
                   const char* title, const char* text);

// Hands out the record at ReadIndex and advances it (QelFlshGetProg).
ProgressRecord* Fetch(SessionBlock& session);

}  // namespace qel::worker
