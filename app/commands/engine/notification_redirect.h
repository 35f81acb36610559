// A dialog that talks to the writer takes the session's notifications while it is open: it
// saves the session's window and message number, puts its own in their place and puts the saved
// pair back when it closes, whichever way it closes (OK, Cancel, a failed fetch, destruction).
#pragma once

#include <devctl/qel.h>

#include <cstdint>

namespace qelshell {

// Dialog message numbers: the setup dialog and the single writer's serial-number EPV dialog.
inline constexpr uint32_t kSetupDialogMessage = 3025;
inline constexpr uint32_t kSerialEpvDialogMessage = 4025;

class NotificationRedirect {
  public:
    // Redirects at once. `session` may be null (no session: nothing to redirect).
    NotificationRedirect(SessionBlock* session, QelWindow* window, uint32_t message);
    ~NotificationRedirect() { Restore(); }
    NotificationRedirect(const NotificationRedirect&) = delete;
    NotificationRedirect& operator=(const NotificationRedirect&) = delete;

    // Puts the saved window and number back; later calls do nothing.
    void Restore();
    bool Active() const { return session_ != nullptr; }

  private:
    SessionBlock* session_;
    QelWindow* savedWindow_ = nullptr;
    uint32_t savedMessage_ = 0;
};

}  // namespace qelshell
