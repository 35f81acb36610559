// The exit codes of the command line, the contract production scripts rely on.
#pragma once

namespace qelcli {

enum class ExitCode : int {
    kOk = 0,             // every targeted socket OK, or the command did what it was asked
    kTargetFailed = 1,   // a target failed on some socket (NG)
    kWriterRefused = 2,  // the writer refused the request or reported a storage error
    kLinkFailure = 3,    // no writer, USB or link failure, no answer in time
    kBadInput = 4,       // bad usage, unusable input file, an output file that cannot be written
};

inline int ToInt(ExitCode code) {
    return static_cast<int>(code);
}

// The worse of two outcomes: a link failure outranks a refusal, which outranks a target NG.
// Bad input is reported before anything is sent, so it never meets another outcome.
ExitCode Worse(ExitCode a, ExitCode b);

// Stable word for the JSON result ("ok", "target-failed", ...).
const char* StatusWord(ExitCode code);

}  // namespace qelcli
