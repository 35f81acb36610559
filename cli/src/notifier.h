// The window the library posts its notifications to: counts them per message number and lets
// the command line wait for the next one with a time limit.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>

#include "devctl/qel.h"

namespace qelcli {

class Notifier final : public QelWindow {
  public:
    Notifier() = default;
    ~Notifier() = default;
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    // Called on library threads; never blocks beyond the short lock.
    void PostMessage(uint32_t message) override;

    // Takes one notification of `message`; false when none came within `timeout`.
    bool Wait(uint32_t message, std::chrono::milliseconds timeout);

  private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::map<uint32_t, uint32_t> pending_;
};

}  // namespace qelcli
