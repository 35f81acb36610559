// The session is closed while each kind of operation runs: the worker is held inside the
// operation's first exchange (a device command: inside its progress poll) while the close
// begins, then let go. The close returns once the operation has ended, nothing is posted after
// it, and the writer's stored files are as before or as a complete run leaves them. A close that
// gives up waiting leaves the session to the worker, which finishes without touching the
// caller's window (the sanitizer build checks that nothing freed is used and nothing leaks).
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "session/session_internals.h"
#include "sim_operations.h"

namespace {

using namespace qeltest::faults;
using namespace std::chrono_literals;

// Holds the worker at a chosen write call until released.
class Gate {
  public:
    // The next write call from now on blocks.
    void Arm() {
        std::lock_guard lock(mutex_);
        armed_ = true;
        held_ = false;
        released_ = false;
    }
    bool WaitUntilHeld() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return held_; });
    }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }
    void Pass() {
        std::unique_lock lock(mutex_);
        if (!armed_) return;
        armed_ = false;
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool armed_ = false, held_ = false, released_ = false;
};

class GatedPort : public qel::usb::UsbPort {
  public:
    GatedPort(std::unique_ptr<qel::usb::UsbPort> port, std::shared_ptr<Gate> gate)
        : port_(std::move(port)), gate_(std::move(gate)) {}
    bool Write(std::span<const uint8_t> bytes, size_t& written) override {
        gate_->Pass();
        return port_->Write(bytes, written);
    }
    bool Read(std::span<uint8_t> buffer, size_t& got) override { return port_->Read(buffer, got); }
    bool SerialNumber(std::string& serial) override { return port_->SerialNumber(serial); }

  private:
    std::unique_ptr<qel::usb::UsbPort> port_;
    std::shared_ptr<Gate> gate_;  // a worker left the session may outlive the test's scope
};

PortWrapper Through(const std::shared_ptr<Gate>& gate) {
    return [gate](std::unique_ptr<qel::usb::UsbPort> port) {
        return std::make_unique<GatedPort>(std::move(port), gate);
    };
}

// Starts `kind` and returns once the worker is held inside it.
void StartAndHold(SimSession& sim, Gate& gate, const OperationKind& kind) {
    sim.Prepare(kind);
    if (kind.deviceCommand) {
        sim.Start(kind);
        auto start =
            sim.fixture().Until([&](const ProgressRecord& r) { return r.Seq == kind.state; });
        ASSERT_FALSE(start.empty());
        ASSERT_EQ(start.back().Err, 0u) << start.back().Text;
        gate.Arm();
        QelProgress(sim.session(), 0);
    } else {
        gate.Arm();
        sim.Start(kind);
    }
    ASSERT_TRUE(gate.WaitUntilHeld());
}

// Waits until the close has queued its quit request, so that it is under way.
bool WaitForQuitPosted(SessionBlock* session, uint64_t before) {
    for (int i = 0; i < 10000; ++i) {
        if (session->Internals->queue.Mark() > before) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

StoredFiles CleanResult(const OperationKind& kind) {
    SimSession sim;
    auto records = sim.Run(kind);
    EXPECT_FALSE(records.empty());
    return StoredFilesOf(sim.writer());
}

TEST(CloseWhileRunning, EveryOperationEndsAndTheCloseReturns) {
    for (const OperationKind& kind : AllKinds()) {
        SCOPED_TRACE(kind.name);
        const StoredFiles after = CleanResult(kind);
        auto gate = std::make_shared<Gate>();
        SimSession sim(FaultSimOptions(), Through(gate));
        const StoredFiles before = StoredFilesOf(sim.writer());
        StartAndHold(sim, *gate, kind);
        if (testing::Test::HasFatalFailure()) return;

        SessionBlock* session = sim.session();
        const uint64_t mark = session->Internals->queue.Mark();
        std::thread closer([&] { sim.fixture().Close(); });
        const bool closing = WaitForQuitPosted(session, mark);
        gate->Release();
        closer.join();
        EXPECT_TRUE(closing);

        const size_t notified = sim.fixture().window().Count();
        const StoredFiles stored = StoredFilesOf(sim.writer());
        EXPECT_TRUE(stored == before || stored == after);
        EXPECT_EQ(sim.fixture().window().Count(), notified);  // the worker has ended
    }
}

TEST(CloseWhileRunning, CloseThatGivesUpLeavesTheTransferToTheWorker) {
    const OperationKind& send = TransferKinds()[1];
    ASSERT_EQ(send.state, QelSEQ_PRMSEND);
    auto gate = std::make_shared<Gate>();
    SimSession sim(FaultSimOptions(), Through(gate));
    StartAndHold(sim, *gate, send);
    sim.fixture().Close();  // gives up after its wait: the worker is still held
    const size_t notified = sim.fixture().window().Count();
    gate->Release();
    // The worker finishes the transfer on its own and frees the session; the file arrives.
    for (int i = 0; i < 10000 && StoredFilesOf(sim.writer()).parameterFiles.size() < 2; ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(StoredFilesOf(sim.writer()).parameterFiles.size(), 2u);
    EXPECT_EQ(sim.fixture().window().Count(), notified);  // the closed window hears nothing
}

}  // namespace
