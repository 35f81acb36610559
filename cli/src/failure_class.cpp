#include "failure_class.h"

#include "devctl/qel.h"

namespace qelcli {

bool IsLinkCode(uint32_t code) {
    return code == QelERR_SHORT_WRITE || code == QelERR_SHORT_READ || code == QelERR_READ_FAILED ||
           code == QelERR_LINK_CLOSED;
}

ExitCode ClassifyFailure(uint32_t seq, uint32_t err) {
    if (IsLinkCode(err) || err == QelERR_NULL_HANDLE) return ExitCode::kLinkFailure;
    // Opening the link happens in the reset's entry action, before any state is entered.
    const bool opening = seq == QelSEQ_RESET || seq == QelSEQ_IDLE;
    if (opening && err == QelERR_NO_WRITER) return ExitCode::kLinkFailure;
    if (seq == QelSEQ_PROGRESS) return ExitCode::kTargetFailed;
    return ExitCode::kWriterRefused;
}

}  // namespace qelcli
