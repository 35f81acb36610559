// A library session on an in-process driver, with a window that counts notifications, for
// tests that drive the library through its exports.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "devctl/qel.h"
#include "usb/inproc_driver.h"

namespace qeltest {

using namespace std::chrono_literals;

class CountingWindow : public QelWindow {
  public:
    void PostMessage(uint32_t message) override;
    // Waits until at least `count` notifications arrived; false on time-out.
    bool WaitFor(size_t count, std::chrono::milliseconds timeout = 10s);
    size_t Count() const;
    uint32_t LastMessage() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    size_t count_ = 0;
    uint32_t lastMessage_ = 0;
};

class SessionFixture {
  public:
    // Installs `driver` as the active driver and opens a session notifying `window`.
    explicit SessionFixture(std::shared_ptr<qel::usb::InProcessDriver> driver =
                                std::make_shared<qel::usb::InProcessDriver>());
    // A session on whatever driver is active now (e.g. installed by qeltest::SimWriters).
    struct ActiveDriver {};
    explicit SessionFixture(ActiveDriver);
    ~SessionFixture();
    SessionFixture(const SessionFixture&) = delete;
    SessionFixture& operator=(const SessionFixture&) = delete;

    SessionBlock* session() const { return session_; }
    qel::usb::InProcessDriver& driver() const { return *driver_; }  // not with ActiveDriver
    CountingWindow& window() { return window_; }

    // Waits for the next notification and fetches its record (a copy); nullopt on time-out.
    std::optional<ProgressRecord> Next(std::chrono::milliseconds timeout = 10s);
    // Fetches records until one with Val == Max == 100 (included).
    std::vector<ProgressRecord> UntilFinal(std::chrono::milliseconds timeout = 10s);
    // Fetches records until `done` is true for one (included).
    std::vector<ProgressRecord> Until(const std::function<bool(const ProgressRecord&)>& done,
                                      std::chrono::milliseconds timeout = 10s);
    // Every record that arrives within `quiet` of the previous one.
    std::vector<ProgressRecord> Drain(std::chrono::milliseconds quiet = 300ms);
    // QelFlshReset and its record.
    ProgressRecord Reset();

    // Closes the session now (the destructor does nothing afterwards).
    void Close();

  private:
    std::shared_ptr<qel::usb::InProcessDriver> driver_;
    CountingWindow window_;
    SessionBlock* session_ = nullptr;
    size_t fetched_ = 0;
};

inline bool IsFinal(const ProgressRecord& r) {
    return r.Val == 100 && r.Max == 100;
}

}  // namespace qeltest
