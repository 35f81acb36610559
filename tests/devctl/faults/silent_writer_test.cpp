// The writer stops answering: at the first request of each operation, and at a later frame of
// it (a pulled item, a data block, the end request, the progress poll). Each operation ends
// after the read time-out with one failure record, and the session goes on working: the next
// command on the same link succeeds.
#include <gtest/gtest.h>

#include "sim_operations.h"
#include "usb/usb_driver.h"

namespace {

using namespace qeltest::faults;

// Silence then costs a tenth of a second per unanswered read.
class ShortReadTimeout {
  public:
    ShortReadTimeout() : saved_(qel::usb::ReadTimeoutMs()) { qel::usb::SetReadTimeoutMs(100); }
    ~ShortReadTimeout() { qel::usb::SetReadTimeoutMs(saved_); }

  private:
    uint32_t saved_;
};

const OperationKind& BuildNumber() {
    for (const OperationKind& kind : AllKinds())
        if (kind.state == QelSEQ_BUILDNO) return kind;
    throw std::logic_error("no build-number operation");
}

TEST(SilentWriter, EveryOperationFailsAfterTheTimeOutAndTheLinkStaysUsable) {
    ShortReadTimeout timeout;
    for (const OperationKind& kind : AllKinds()) {
        for (uint8_t silentHead : {kind.request, kind.laterRequest}) {
            if (silentHead == 0) continue;
            SCOPED_TRACE(std::string(kind.name) + ", silent on request " +
                         std::to_string(silentHead));
            sim::Faults faults;
            faults.silent.push_back({silentHead, 1});
            SimSession sim(FaultSimOptions(faults));
            const auto records = sim.Run(kind);
            ASSERT_FALSE(records.empty());
            for (size_t i = 0; i + 1 < records.size(); ++i)
                EXPECT_FALSE(qeltest::IsFinal(records[i]));
            EXPECT_EQ(records.back().Err, QelERR_SHORT_READ) << records.back().Text;

            const auto next = sim.Run(BuildNumber());
            ASSERT_FALSE(next.empty());
            EXPECT_EQ(next.back().Err, QelOK) << next.back().Text;
        }
    }
}

}  // namespace
