/*
 * Post appends each message under the mutex with the next sequence number and wakes every waiter.
 * WaitInRange and TakeInRange share TakeLocked, which removes the earliest queued entry whose
 * message lies in [first, last] and whose sequence is below a mark. Because sequences only grow, a
 * value read from Mark() sets a cut-off, and messages posted after that read stay queued for a
 * later wait.
 */
#include "worker/message_queue.h"

#include <algorithm>

namespace qel::worker {

void MessageQueue::Post(uint32_t message) {
    {
        std::lock_guard lock(mutex_);
        messages_.push_back({nextSequence_++, message});
    }
    // The lock is released before notifying. notify_all is used because waiters may wait on
    // different ranges: a notify_one could wake only a waiter whose range does not match, and the
    // message would then sit unnoticed.
    posted_.notify_all();
}

std::optional<uint32_t> MessageQueue::TakeLocked(uint32_t first, uint32_t last, uint64_t mark) {
    auto it = std::find_if(messages_.begin(), messages_.end(), [&](const Entry& e) {
        return e.sequence < mark && e.message >= first && e.message <= last;
    });
    if (it == messages_.end()) return std::nullopt;
    uint32_t message = it->message;
    messages_.erase(it);
    return message;
}

uint32_t MessageQueue::WaitInRange(uint32_t first, uint32_t last) {
    std::unique_lock lock(mutex_);
    std::optional<uint32_t> message;
    // UINT64_MAX disables the sequence cut-off. The predicate runs under the lock on every
    // wake-up, including spurious ones, and stores the taken message so it can be returned after
    // the wait.
    posted_.wait(lock, [&] { return (message = TakeLocked(first, last, UINT64_MAX)).has_value(); });
    return *message;
}

std::optional<uint32_t> MessageQueue::TakeInRange(uint32_t first, uint32_t last, uint64_t mark) {
    std::lock_guard lock(mutex_);
    return TakeLocked(first, last, mark);
}

bool MessageQueue::Holds(uint32_t message) const {
    std::lock_guard lock(mutex_);
    return std::any_of(messages_.begin(), messages_.end(),
                       [&](const Entry& e) { return e.message == message; });
}

uint64_t MessageQueue::Mark() const {
    std::lock_guard lock(mutex_);
    return nextSequence_;
}

size_t MessageQueue::Size() const {
    std::lock_guard lock(mutex_);
    return messages_.size();
}

}  // namespace qel::worker
