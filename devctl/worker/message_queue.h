// The worker's request queue: FIFO with range filters. A wait or take looks only at messages in
// the given range and removes the first of them; messages outside the range keep their place.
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
    // Removes and returns the first queued message in [first, last], without waiting.
    std::optional<uint32_t> TakeInRange(uint32_t first, uint32_t last);
    size_t Size() const;

  private:
    std::optional<uint32_t> TakeLocked(uint32_t first, uint32_t last);

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<uint32_t> messages_;
};

}  // namespace qel::worker
