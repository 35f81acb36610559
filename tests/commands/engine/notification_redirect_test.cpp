// A dialog's redirect of the session's notifications is undone on every way out.
#include "notification_redirect.h"

#include <gtest/gtest.h>

namespace qelshell {
namespace {

struct CountingWindow final : QelWindow {
    void PostMessage(uint32_t) override {}
};

TEST(NotificationRedirect, RestoresOnExplicitCloseAndOnDestructionOnce) {
    CountingWindow main, dialog, later;
    SessionBlock session{};
    session.NotifyWindow = &main;
    session.NotifyMessage = 2025;
    {
        NotificationRedirect redirect(&session, &dialog, kSetupDialogMessage);
        EXPECT_EQ(session.NotifyWindow, &dialog);
        EXPECT_EQ(session.NotifyMessage, 3025u);
        redirect.Restore();
        EXPECT_EQ(session.NotifyWindow, &main);
        EXPECT_EQ(session.NotifyMessage, 2025u);
        // Whatever is set after the restore is not overwritten by the destructor.
        session.NotifyWindow = &later;
    }
    EXPECT_EQ(session.NotifyWindow, &later);
    {
        NotificationRedirect redirect(&session, &dialog, kSerialEpvDialogMessage);
        EXPECT_EQ(session.NotifyMessage, 4025u);
    }
    EXPECT_EQ(session.NotifyWindow, &later);
    EXPECT_EQ(session.NotifyMessage, 2025u);
}

TEST(NotificationRedirect, WithoutSessionDoesNothing) {
    CountingWindow dialog;
    NotificationRedirect redirect(nullptr, &dialog, kSetupDialogMessage);
    EXPECT_FALSE(redirect.Active());
    redirect.Restore();
}

}  // namespace
}  // namespace qelshell
