// More than a ring's worth of notifications while the receiver is slow. A receiver that keeps up
// within the ring gets every record once, in order, texts intact, across several wraps. A
// receiver that fetches nothing until the end gets one record per notification and ends on the
// last operation's final record. Either way every transfer completes and is stored.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "sim_operations.h"
#include "support/sim_seed.h"

namespace {

using namespace qeltest::faults;
using namespace std::chrono_literals;

constexpr int kSends = 60;  // 36 records each: 2160, the ring wraps twice
constexpr size_t kMostBehind = 900;

// A setting sent to the same slot again and again: each send replaces the last.
const OperationKind& SettingSend() {
    const OperationKind& kind = TransferKinds()[2];
    EXPECT_EQ(kind.state, QelSEQ_SETSEND);
    return kind;
}

bool SlotHoldsTheSentSetting(SimSession& sim) {
    const StoredFiles stored = StoredFilesOf(sim.writer());
    const auto sent = FetchedFilesOf(*sim.session()).setting;
    return stored.settings.count(3) && stored.settings.at(3) == sent;
}

// Holds the writer's answers back while the receiver is more than kMostBehind records behind,
// so that a slow receiver in this test never loses a record to the ring.
class Throttle {
  public:
    void Fetched() {
        {
            std::lock_guard lock(mutex_);
            ++fetched_;
        }
        changed_.notify_all();
    }
    void Wait(const qeltest::CountingWindow& window) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 10s, [&] { return window.Count() < fetched_ + kMostBehind; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t fetched_ = 0;
};

class ThrottledPort : public qel::usb::UsbPort {
  public:
    ThrottledPort(std::unique_ptr<qel::usb::UsbPort> port, Throttle& throttle,
                  const qeltest::CountingWindow*& window)
        : port_(std::move(port)), throttle_(throttle), window_(window) {}
    bool Write(std::span<const uint8_t> bytes, size_t& written) override {
        if (window_) throttle_.Wait(*window_);
        return port_->Write(bytes, written);
    }
    bool Read(std::span<uint8_t> buffer, size_t& got) override { return port_->Read(buffer, got); }
    bool SerialNumber(std::string& serial) override { return port_->SerialNumber(serial); }

  private:
    std::unique_ptr<qel::usb::UsbPort> port_;
    Throttle& throttle_;
    const qeltest::CountingWindow*& window_;
};

bool IsCompletion(const ProgressRecord& r) {
    return qeltest::IsFinal(r) && r.Final == 0;
}

TEST(SlowReceiver, KeepingUpWithinTheRingLosesNothingAcrossWraps) {
    Throttle throttle;
    const qeltest::CountingWindow* window = nullptr;
    SimSession sim(FaultSimOptions(), [&](std::unique_ptr<qel::usb::UsbPort> port) {
        return std::make_unique<ThrottledPort>(std::move(port), throttle, window);
    });
    window = &sim.fixture().window();
    throttle.Fetched();  // the reset's record
    sim.Prepare(SettingSend());
    for (int i = 0; i < kSends; ++i) SettingSend().start(sim.session());

    int completions = 0;
    size_t received = 0;
    while (completions < kSends) {
        auto record = sim.fixture().Next();
        ASSERT_TRUE(record) << "after " << received << " records";
        ++received;
        throttle.Fetched();
        ASSERT_EQ(record->Err, 0u) << record->Text;
        EXPECT_NE(record->Text[0], '\0') << "record " << received;
        if (IsCompletion(*record)) ++completions;
        if (received % 64 == 0) std::this_thread::sleep_for(1ms);  // a receiver with work to do
    }
    EXPECT_GT(received, 2 * size_t(QelRING_SIZE));
    EXPECT_TRUE(SlotHoldsTheSentSetting(sim));
}

TEST(SlowReceiver, FetchingOnlyAtTheEndEndsOnTheLastFinalRecord) {
    SimSession sim;
    const OperationKind& send = SettingSend();
    // The records of one send, counted on a receiver that keeps up.
    const auto one = sim.Run(send);
    ASSERT_FALSE(one.empty());
    auto rest = sim.fixture().Until(IsCompletion);
    const size_t perSend = one.size() + rest.size();

    for (int i = 0; i < kSends; ++i) send.start(sim.session());
    const size_t total = kSends * perSend;
    ASSERT_TRUE(sim.fixture().window().WaitFor(1 + perSend + total));
    std::vector<ProgressRecord> records;
    for (size_t i = 0; i < total; ++i) records.push_back(*QelFlshGetProg(sim.session()));
    EXPECT_TRUE(IsCompletion(records.back()));
    EXPECT_STREQ(records.back().Text, "SET File Send Command Completion");
    for (const ProgressRecord& r : records) EXPECT_EQ(r.Err, 0u) << r.Text;
    EXPECT_TRUE(SlotHoldsTheSentSetting(sim));
}

}  // namespace
