/*
 * Messages from any thread are kept under one mutex. Quit only sets the two flags, while other
 * messages go to a deque that TakeQuit and WaitForQuit, on the loader thread, clear of
 * loader-range messages.
 */
#include "files/loader_queue.h"

#include <algorithm>

#include "devctl/qel.h"

namespace qel::files {
namespace {

// The loader's range; a message outside it stays queued and is never looked at.
bool InLoaderRange(uint32_t message) {
    return message >= QelMSG_FIRST && message <= QelMSG_RESET;
}

}  // namespace

void LoaderQueue::Post(uint32_t message) {
    {
        std::lock_guard lock(mutex_);
        if (message == QelMSG_QUIT) {
            quit_ = true;
            quitPosted_.store(true, std::memory_order_relaxed);
        } else {
            others_.push_back(message);
        }
    }
    // The waiter is notified after the lock is released, so a woken waiter does not block straight
    // away on the mutex. Each wake runs TakeQuitLocked again, which drops whatever loader messages
    // arrived.
    arrived_.notify_all();
}

bool LoaderQueue::TakeQuitLocked() {
    others_.erase(std::remove_if(others_.begin(), others_.end(), InLoaderRange), others_.end());
    return quit_;
}

bool LoaderQueue::TakeQuit() {
    std::lock_guard lock(mutex_);
    return TakeQuitLocked();
}

void LoaderQueue::WaitForQuit() {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [this] { return TakeQuitLocked(); });
}

}  // namespace qel::files
