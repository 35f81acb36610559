/*
 * A library session driven the way a window-owning client would drive it. CountingWindow counts
 * posted notifications under a mutex and wakes any waiter. SessionFixture opens a session that
 * notifies this window. It fetches one progress record per notification by waiting until the count
 * passes the number of records already fetched. Construction installs the driver before opening
 * the session, and destruction closes the session before removing the driver.
 */
#include "support/session_fixture.h"

#include <stdexcept>

namespace qeltest {

void CountingWindow::PostMessage(uint32_t message) {
    {
        std::lock_guard lock(mutex_);
        ++count_;
        lastMessage_ = message;
    }
    // The notify happens after the lock is released, so the woken waiter can take the mutex at
    // once.
    posted_.notify_all();
}

bool CountingWindow::WaitFor(size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate also covers posts that came before the wait began. The wait returns false only
    // if the count is still short when the time-out expires.
    return posted_.wait_for(lock, timeout, [&] { return count_ >= count; });
}

size_t CountingWindow::Count() const {
    std::lock_guard lock(mutex_);
    return count_;
}

uint32_t CountingWindow::LastMessage() const {
    std::lock_guard lock(mutex_);
    return lastMessage_;
}

SessionFixture::SessionFixture(std::shared_ptr<qel::usb::InProcessDriver> driver)
    : driver_(std::move(driver)) {
    // The driver has to be active before QelFlshOpen so that the session finds it.
    qel::usb::SetActiveDriver(driver_);
    session_ = QelFlshOpen(&window_, QelWM_SESSION_NOTIFY, nullptr);
    if (!session_) throw std::runtime_error("QelFlshOpen failed");
}

SessionFixture::SessionFixture(ActiveDriver) {
    session_ = QelFlshOpen(&window_, QelWM_SESSION_NOTIFY, nullptr);
    if (!session_) throw std::runtime_error("QelFlshOpen failed");
}

SessionFixture::~SessionFixture() {
    Close();
    // Only the constructor that installed a driver removes one. With ActiveDriver, whatever is
    // installed stays in place.
    if (driver_) qel::usb::SetActiveDriver(nullptr);
}

void SessionFixture::Close() {
    if (session_) QelFlshClose(session_);
    session_ = nullptr;
}

std::optional<ProgressRecord> SessionFixture::Next(std::chrono::milliseconds timeout) {
    // With fetched_ at 2, this waits for a third notification, then copies whatever record
    // QelFlshGetProg returns at that moment.
    if (!window_.WaitFor(fetched_ + 1, timeout)) return std::nullopt;
    ++fetched_;
    return *QelFlshGetProg(session_);
}

std::vector<ProgressRecord> SessionFixture::Until(
    const std::function<bool(const ProgressRecord&)>& done, std::chrono::milliseconds timeout) {
    std::vector<ProgressRecord> records;
    // The loop stops at the first time-out or at the first record for which done is true. That
    // record is kept.
    while (auto record = Next(timeout)) {
        records.push_back(*record);
        if (done(*record)) break;
    }
    return records;
}

std::vector<ProgressRecord> SessionFixture::UntilFinal(std::chrono::milliseconds timeout) {
    return Until(IsFinal, timeout);
}

std::vector<ProgressRecord> SessionFixture::Drain(std::chrono::milliseconds quiet) {
    std::vector<ProgressRecord> records;
    while (auto record = Next(quiet)) records.push_back(*record);
    return records;
}

ProgressRecord SessionFixture::Reset() {
    uint8_t setup[28] = {};
    QelFlshReset(session_, setup);
    auto record = Next();
    if (!record) throw std::runtime_error("no record for the reset");
    return *record;
}

}  // namespace qeltest
