/*
 * Swaps the session's notify window and message for the dialog's on construction and puts the
 * saved pair back once; clearing session_ in Restore makes the destructor's call do nothing.
 */
#include "notification_redirect.h"

namespace qelshell {

NotificationRedirect::NotificationRedirect(SessionBlock* session, QelWindow* window,
                                           uint32_t message)
    : session_(session) {
    if (!session_) return;
    savedWindow_ = session_->NotifyWindow;
    savedMessage_ = session_->NotifyMessage;
    session_->NotifyWindow = window;
    session_->NotifyMessage = message;
}

void NotificationRedirect::Restore() {
    if (!session_) return;
    session_->NotifyWindow = savedWindow_;
    session_->NotifyMessage = savedMessage_;
    session_ = nullptr;
}

}  // namespace qelshell
