// The loader thread's own message queue. Only the quit message changes what the thread does;
// the others of the loader's range are taken and dropped, the rest never looked at.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace qel::files {

class LoaderQueue {
  public:
    // Any thread. Posting quit allocates nothing, so a close can always post it.
    void Post(uint32_t message);

    // Loader thread: takes, without waiting, the queued messages of the loader's range; true
    // once the quit message has arrived.
    bool TakeQuit();

    // Loader thread: blocks until the quit message arrives.
    void WaitForQuit();

    // Set as soon as the quit message is posted: a test cheap enough for every record.
    const std::atomic<bool>& QuitPosted() const { return quitPosted_; }

  private:
    bool TakeQuitLocked();

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<uint32_t> others_;  // messages other than quit, in order
    bool quit_ = false;
    std::atomic<bool> quitPosted_{false};
};

}  // namespace qel::files
