// The worker's request queue: FIFO with range filters. A wait or take looks only at messages in
// the given range and removes the first of them; messages outside the range keep their place.
// Every post gets a sequence number, so the worker can tell requests that arrived while an
// operation ran from those that answer its final record.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace qel::worker {

class MessageQueue {
  public:
    void Post(uint32_t message);
    // Blocks until a message in [first, last] is queued and removes it.
    uint32_t WaitInRange(uint32_t first, uint32_t last);
    // Removes and returns the first queued message in [first, last] posted before `mark`,
    // without waiting.
    std::optional<uint32_t> TakeInRange(uint32_t first, uint32_t last, uint64_t mark = UINT64_MAX);
    // Whether `message` is queued; nothing is taken. Lets a step that may run long see a close.
    bool Holds(uint32_t message) const;
    // The sequence number the next post will get.
    uint64_t Mark() const;
    size_t Size() const;

  private:
    struct Entry {
        uint64_t sequence;
        uint32_t message;
    };
    std::optional<uint32_t> TakeLocked(uint32_t first, uint32_t last, uint64_t mark);

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Entry> messages_;
    uint64_t nextSequence_ = 0;
};

}  // namespace qel::worker
