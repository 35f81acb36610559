// The in-process simulated writer as the library's driver sees it.
#include "support/sim_port.h"

#include <gtest/gtest.h>

#include "devctl/qel.h"
#include "sim/frame.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Expects the whole request to be taken. It then reads up to answerSize bytes and trims the buffer
// to what arrived, so callers can check the size to detect a short answer.
Bytes Exchange(qel::usb::UsbPort& port, const Bytes& request, size_t answerSize) {
    size_t written = 0;
    EXPECT_TRUE(port.Write(request, written));
    EXPECT_EQ(written, request.size());
    Bytes answer(answerSize);
    size_t got = 0;
    EXPECT_TRUE(port.Read(answer, got));
    answer.resize(got);
    return answer;
}

// The Single writer was added first, so it is device 0. The Gang writer is found by its
// description and reports the serial passed to Add.
TEST(SimPort, ActiveDriverOpensTheSimulatedWritersByDescription) {
    qeltest::SimWriters writers;
    writers.Add(qeltest::ReadySimOptions(sim::Variant::Single));
    writers.Add(qeltest::ReadySimOptions(sim::Variant::Gang), {}, "GANG1");
    auto driver = qel::usb::ActiveDriver();
    ASSERT_EQ(driver->Count(), 2u);
    EXPECT_EQ(driver->Description(0), "Application Dovelin-01");
    auto port = driver->OpenByDescription("Application Kestrin-01");
    ASSERT_TRUE(port);
    std::string serial;
    EXPECT_TRUE(port->SerialNumber(serial));
    EXPECT_EQ(serial, "GANG1");
    Bytes answer = Exchange(*port, sim::EncodeFrame(CMD_BLANK, {}), 14);
    ASSERT_EQ(answer.size(), 14u);
    EXPECT_EQ(answer[3], 1) << "the ready writer accepts a device command";
}

// Sets the read time-out for the scope and puts back QelREAD_TIMEOUT_MS when the scope ends. It
// has to be created before a port is opened, because each open reads the current time-out.
struct ReadTimeoutFor {
    explicit ReadTimeoutFor(uint32_t ms) { qel::usb::SetReadTimeoutMs(ms); }
    ~ReadTimeoutFor() { qel::usb::SetReadTimeoutMs(QelREAD_TIMEOUT_MS); }
};

TEST(SimPort, DroppedLinkFailsTheCallsUntilReopened) {
    qeltest::SimWriters writers;
    auto options = qeltest::ReadySimOptions(sim::Variant::Gang);
    // One frame gets through before the link drops. The first exchange succeeds, after which both
    // the write and the read fail with zero counts.
    options.faults.dropAfterFrames = 1;
    writers.Add(options);
    // 50 ms keeps the failing read from waiting out the default time-out.
    ReadTimeoutFor shortReads(50);
    auto port = qel::usb::ActiveDriver()->OpenByDescription("Application Kestrin-01");
    ASSERT_TRUE(port);
    EXPECT_EQ(Exchange(*port, sim::EncodeFrame(CMD_BUILD_NO, {}), 7).size(), 7u);
    size_t written = 99;
    EXPECT_FALSE(port->Write(sim::EncodeFrame(CMD_BUILD_NO, {}), written));
    EXPECT_EQ(written, 0u);
    Bytes buffer(7);
    size_t got = 99;
    EXPECT_FALSE(port->Read(buffer, got));
    EXPECT_EQ(got, 0u);
    // Opening again calls Reconnect, so the new port exchanges normally.
    auto again = qel::usb::ActiveDriver()->OpenByDescription("Application Kestrin-01");
    ASSERT_TRUE(again);
    EXPECT_EQ(Exchange(*again, sim::EncodeFrame(CMD_BUILD_NO, {}), 7).size(), 7u);
}

}  // namespace
