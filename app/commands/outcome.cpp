#include "outcome.h"

#include "devctl/qel.h"

namespace qel::commands {
namespace {

// Opening the link happens in the reset's entry action, before any state is entered.
bool Opening(uint32_t seq) {
    return seq == QelSEQ_RESET || seq == QelSEQ_IDLE;
}

}  // namespace

bool IsLinkCode(uint32_t code) {
    return code == QelERR_SHORT_WRITE || code == QelERR_SHORT_READ || code == QelERR_READ_FAILED ||
           code == QelERR_LINK_CLOSED;
}

OutcomeKind ClassifyFailure(uint32_t seq, uint32_t err) {
    // A writer in use could not be reached, as one whose link failed.
    if (IsLinkCode(err) || err == QelERR_NULL_HANDLE || err == QelERR_WRITER_IN_USE)
        return OutcomeKind::kLinkFailure;
    if (Opening(seq) && err == QelERR_NO_WRITER) return OutcomeKind::kLinkFailure;
    if (seq == QelSEQ_PROGRESS) return OutcomeKind::kTargetNg;
    return OutcomeKind::kWriterRefused;
}

bool IsNoWriter(const Outcome& outcome) {
    return !outcome.ok() && Opening(outcome.seq) && outcome.code == QelERR_NO_WRITER;
}

}  // namespace qel::commands
