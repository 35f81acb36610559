// The in-process driver: which devices an open tries, and what the opened port reports.
#include "usb/inproc_driver.h"

#include <gtest/gtest.h>

#include "support/scripted_port.h"

namespace {

using qel::usb::InProcessDriver;
using qeltest::ScriptedPort;

// Matching is exact: the description with a trailing "x" and the unrelated one are never tried,
// and only index 2 gets an attempt. OpenPorts() counts live views, so it is 1 while the opened
// port exists and drops to 0 once the handle is reset.
TEST(InProcessDriver, OpensOnlyDevicesWithTheExactDescription) {
    InProcessDriver driver;
    auto port = std::make_shared<ScriptedPort>();
    driver.AddDevice("Application Kestrin-01x", "A", ScriptedPort::Opener(port));
    driver.AddDevice("Some Other FTDI Device", "B", ScriptedPort::Opener(port));
    driver.AddDevice("Application Kestrin-01", "C", ScriptedPort::Opener(port));

    ASSERT_EQ(driver.Count(), 3u);
    EXPECT_EQ(driver.Description(2), "Application Kestrin-01");
    EXPECT_EQ(driver.Description(3), "");

    auto opened = driver.OpenByDescription("Application Kestrin-01");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(driver.OpenAttempts(0), 0u);
    EXPECT_EQ(driver.OpenAttempts(1), 0u);
    EXPECT_EQ(driver.OpenAttempts(2), 1u);
    EXPECT_EQ(port->OpenPorts(), 1u);
    opened.reset();
    EXPECT_EQ(port->OpenPorts(), 0u);
}

// Devices are tried in the order they were added. A missing opener and an opener that returns null
// each count as one failed attempt. The third device opens, so the fourth is never tried and the
// total is 3.
TEST(InProcessDriver, FailedOpenGoesOnWithTheNextMatchingDevice) {
    InProcessDriver driver;
    auto port = std::make_shared<ScriptedPort>();
    driver.AddDevice("W", "1", nullptr);                     // no open function
    driver.AddDevice("W", "2", [] { return nullptr; });      // open fails
    driver.AddDevice("W", "3", ScriptedPort::Opener(port));  // opens
    driver.AddDevice("W", "4", ScriptedPort::Opener(port));  // never reached

    ASSERT_NE(driver.OpenByDescription("W"), nullptr);
    EXPECT_EQ(driver.OpenAttempts(0), 1u);
    EXPECT_EQ(driver.OpenAttempts(1), 1u);
    EXPECT_EQ(driver.OpenAttempts(2), 1u);
    EXPECT_EQ(driver.OpenAttempts(3), 0u);
    EXPECT_EQ(driver.TotalOpenAttempts(), 3u);
}

// With no devices, an open still enumerates once (CountCalls is 1) but makes no open attempt.
TEST(InProcessDriver, NoDevicesMeansNoOpenAttempt) {
    InProcessDriver driver;
    EXPECT_EQ(driver.Count(), 0u);
    EXPECT_EQ(driver.OpenByDescription("Application Kestrin-01"), nullptr);
    EXPECT_EQ(driver.TotalOpenAttempts(), 0u);
    EXPECT_EQ(driver.CountCalls(), 1u);
}

TEST(InProcessDriver, PortReportsTheDeviceSerialUnlessTheQueryFails) {
    struct Case {
        std::string deviceSerial;
        bool portFails;
        bool expectOk;
        std::string expectSerial;
    };
    // The cases: a 19-character device serial comes back cut to its first 16 characters. An empty
    // device serial lets the port's own answer through. A failing port query makes SerialNumber
    // return false, and the serial is then left unchecked.
    const Case cases[] = {
        {"KS0001", false, true, "KS0001"},
        {"0123456789ABCDEFXYZ", false, true, "0123456789ABCDEF"},  // at most 16 characters
        {"", false, true, "SCRIPTED"},                             // the port answers itself
        {"KS0001", true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviceSerial);
        // A fresh driver and port for each case keeps one case's FailSerial setting out of the
        // next case.
        InProcessDriver driver;
        auto port = std::make_shared<ScriptedPort>();
        port->FailSerial(c.portFails);
        driver.AddDevice("W", c.deviceSerial, ScriptedPort::Opener(port));
        auto opened = driver.OpenByDescription("W");
        ASSERT_NE(opened, nullptr);
        std::string serial;
        EXPECT_EQ(opened->SerialNumber(serial), c.expectOk);
        if (c.expectOk) {
            EXPECT_EQ(serial, c.expectSerial);
        }
    }
}

}  // namespace
