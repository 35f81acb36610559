// A QelWindow that records the messages posted to it and lets a test wait for them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "devctl/qel.h"

namespace qel::test {

class RecordingWindow final : public QelWindow {
  public:
    void PostMessage(uint32_t message) override {
        {
            std::lock_guard lock(mutex_);
            messages_.push_back(message);
        }
        posted_.notify_all();
    }

    // Waits until `count` messages arrived; a generous bound only keeps a broken loader from
    // hanging the suite.
    std::vector<uint32_t> WaitFor(size_t count) {
        std::unique_lock lock(mutex_);
        posted_.wait_for(lock, std::chrono::seconds(30), [&] { return messages_.size() >= count; });
        return messages_;
    }

    std::vector<uint32_t> Messages() {
        std::lock_guard lock(mutex_);
        return messages_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::vector<uint32_t> messages_;
};

}  // namespace qel::test
