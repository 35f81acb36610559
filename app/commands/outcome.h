// How a request ended, in the four classes the front ends act on.
#pragma once

#include <cstdint>
#include <string>

namespace qel::commands {

enum class OutcomeKind {
    kOk,
    kTargetNg,       // a target failed on some socket (the progress poll reported it)
    kWriterRefused,  // the writer refused the request or reported a storage error
    kLinkFailure,    // no writer, USB or link failure, no answer
};

struct Outcome {
    OutcomeKind kind = OutcomeKind::kOk;
    uint32_t code = 0;  // Err of the failure record, or the export's result
    uint32_t seq = 0;   // the operation of the failure record
    std::string title;  // the failure record's title and text, as the library wrote them
    std::string text;
    bool refusedOnEntry = false;  // the library refused the request before it ran
    bool timedOut = false;        // no record came in time (set by a front end that waits)

    bool ok() const { return kind == OutcomeKind::kOk; }
};

// The library's link codes: short or failed write or read, link closed.
bool IsLinkCode(uint32_t code);

// A failure record of operation `seq` with result `err`:
// - link codes, the missing writer (32 when opening the link) and a failed device-information
//   query (100) are link failures;
// - a failure the progress poll reports is a target status of a socket;
// - anything else is the writer's refusal or storage error.
OutcomeKind ClassifyFailure(uint32_t seq, uint32_t err);

// True for the failure of opening the link: no writer of this variant answered.
bool IsNoWriter(const Outcome& outcome);

}  // namespace qel::commands
