/*
 * Reports a failed target exchange to the worker as a short read, with title and text in the
 * session's language.
 */
#include "ops/reports.h"

#include "messages/messages.h"
#include "session/session_internals.h"
#include "worker/progress.h"

namespace qel::ops {

uint32_t ReportCommunicationFailure(SessionBlock& session) {
    const bool english = English(session);
    worker::ReportFailure(session, QelERR_SHORT_READ, session.DstSts,
                          messages::FixedText(messages::Fixed::ErrorNoticeTitle, english),
                          messages::FixedText(messages::Fixed::TargetCommFailure, english));
    // The code is returned so that callers can end with a single return statement.
    return QelERR_SHORT_READ;
}

}  // namespace qel::ops
