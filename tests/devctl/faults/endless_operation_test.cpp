// A writer whose device operation never finishes keeps the progress poll going for as long as it
// answers "working". Closing the session must still end the worker within the close's wait: the
// writer's link is released by the time the close returns, and nothing is posted after it.
#include <gtest/gtest.h>

#include <atomic>

#include "sim_operations.h"

namespace {

using namespace qeltest::faults;

// Tells when the library let go of its link.
class WatchedPort : public qel::usb::UsbPort {
  public:
    WatchedPort(std::unique_ptr<qel::usb::UsbPort> port,
                std::shared_ptr<std::atomic<bool>> released)
        : port_(std::move(port)), released_(std::move(released)) {}
    ~WatchedPort() override { *released_ = true; }
    bool Write(std::span<const uint8_t> bytes, size_t& written) override {
        return port_->Write(bytes, written);
    }
    bool Read(std::span<uint8_t> buffer, size_t& got) override { return port_->Read(buffer, got); }
    bool SerialNumber(std::string& serial) override { return port_->SerialNumber(serial); }

  private:
    std::unique_ptr<qel::usb::UsbPort> port_;
    std::shared_ptr<std::atomic<bool>> released_;
};

TEST(EndlessOperation, CloseDuringThePollReleasesTheWriter) {
    const OperationKind* epv = nullptr;
    for (const OperationKind& kind : AllKinds())
        if (kind.state == QelSEQ_EPV) epv = &kind;
    ASSERT_NE(epv, nullptr);

    auto released = std::make_shared<std::atomic<bool>>(false);
    sim::WriterOptions options = FaultSimOptions();
    options.speed = 1e-9;  // the operation would take years
    SimSession sim(options, [released](std::unique_ptr<qel::usb::UsbPort> port) {
        return std::make_unique<WatchedPort>(std::move(port), released);
    });
    sim.Prepare(*epv);
    sim.Start(*epv);
    auto start = sim.fixture().Until([](const ProgressRecord& r) { return r.Seq == QelSEQ_EPV; });
    ASSERT_FALSE(start.empty());
    ASSERT_EQ(start.back().Err, 0u) << start.back().Text;
    QelProgress(sim.session(), 0);
    auto polled = sim.fixture().Next();  // the poll is under way
    ASSERT_TRUE(polled);
    EXPECT_EQ(polled->Seq, QelSEQ_PROGRESS);

    sim.fixture().Close();
    EXPECT_TRUE(*released);
}

}  // namespace
