/*
 * Counts posts per message number under one mutex; Wait consumes one count, so a post made before
 * its wait is still taken.
 */
#include "notifier.h"

namespace qelcli {

void Notifier::PostMessage(uint32_t message) {
    {
        std::lock_guard lock(mutex_);
        ++pending_[message];
    }
    arrived_.notify_all();
}

bool Notifier::Wait(uint32_t message, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, timeout, [&] { return pending_[message] > 0; })) return false;
    --pending_[message];
    return true;
}

}  // namespace qelcli
