// A progress record copied out of the library's ring. The ring slot is the library's and is
// reused; the copy is what a front end keeps and reasons about.
#pragma once

#include <cstdint>
#include <string>

#include "devctl/qel.h"

namespace qel::commands {

struct Record {
    std::string title;
    std::string text;
    uint32_t seq = 0;  // operation code (QelSEQ_...)
    uint32_t err = 0;  // 0: success
    uint32_t dstSts = 0;
    uint32_t dstCmd = 0;
    uint32_t val = 0;
    uint32_t max = 0;
    uint32_t final = 0;

    // Val and Max both 100: the operation has ended (successfully or not).
    bool Ends() const { return val == 100 && max == 100; }
};

// Copies a fetched record; the texts end at their NUL or at the end of their field.
Record CopyRecord(const ProgressRecord& raw);

// Fetches the next record with QelFlshGetProg (once per notification, on the caller's thread)
// and copies it. The library does not clear DstSts, DstCmd and Final when it reuses a ring
// slot, so they are cleared once read: a later record in this slot never shows them again.
// False when the library had no record.
bool FetchRecord(SessionBlock& session, Record& record);

}  // namespace qel::commands
