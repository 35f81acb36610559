// The composite driver and the driver registry: real devices first, then virtual writers.
#include "usb/composite_driver.h"

#include <gtest/gtest.h>

#include "devctl/qel.h"
#include "support/scripted_port.h"
#include "usb/ftdi_driver.h"
#include "usb/inproc_driver.h"

namespace {

using qel::usb::CompositeDriver;
using qel::usb::InProcessDriver;
using qeltest::ScriptedPort;

// Two in-process drivers combined in the order first, then second, with every device opening a
// view over the one scripted port, so an open from either driver lands on the same script.
struct TwoDrivers {
    std::shared_ptr<InProcessDriver> first = std::make_shared<InProcessDriver>();
    std::shared_ptr<InProcessDriver> second = std::make_shared<InProcessDriver>();
    CompositeDriver composite{{first, second}};
    std::shared_ptr<ScriptedPort> port = std::make_shared<ScriptedPort>();
};

// The first driver's two devices take indices 0 and 1 and the second driver's device comes after
// them. Index 3 equals Count(), one past the end, so it yields an empty description.
TEST(CompositeDriver, ListsTheFirstDriversDevicesBeforeTheSeconds) {
    TwoDrivers d;
    d.first->AddDevice("real-0", "", ScriptedPort::Opener(d.port));
    d.first->AddDevice("real-1", "", ScriptedPort::Opener(d.port));
    d.second->AddDevice("virtual-0", "", ScriptedPort::Opener(d.port));

    ASSERT_EQ(d.composite.Count(), 3u);
    EXPECT_EQ(d.composite.Description(0), "real-0");
    EXPECT_EQ(d.composite.Description(1), "real-1");
    EXPECT_EQ(d.composite.Description(2), "virtual-0");
    EXPECT_EQ(d.composite.Description(3), "");
}

// Indices are worked out again on each Count(). Adding real-0 to the first driver moves virtual-0
// from index 0 to index 1, so an index is only good until the next Count().
TEST(CompositeDriver, IndicesFollowTheLastCount) {
    TwoDrivers d;
    d.second->AddDevice("virtual-0", "", ScriptedPort::Opener(d.port));
    ASSERT_EQ(d.composite.Count(), 1u);
    EXPECT_EQ(d.composite.Description(0), "virtual-0");

    d.first->AddDevice("real-0", "", ScriptedPort::Opener(d.port));  // plugged in meanwhile
    ASSERT_EQ(d.composite.Count(), 2u);
    EXPECT_EQ(d.composite.Description(0), "real-0");
    EXPECT_EQ(d.composite.Description(1), "virtual-0");
}

// Both drivers offer the same description. The open stops at the first driver's success, so the
// second driver's device gets zero attempts.
TEST(CompositeDriver, OpensTheFirstDriversDeviceWhenBothMatch) {
    TwoDrivers d;
    d.first->AddDevice("Application Kestrin-01", "", ScriptedPort::Opener(d.port));
    d.second->AddDevice("Application Kestrin-01", "", ScriptedPort::Opener(d.port));

    ASSERT_NE(d.composite.OpenByDescription("Application Kestrin-01"), nullptr);
    EXPECT_EQ(d.first->OpenAttempts(0), 1u);
    EXPECT_EQ(d.second->OpenAttempts(0), 0u);
}

// The first driver's device has no opener. Its attempt is still counted and fails, so the
// composite goes on to the second driver. A description no driver offers gives nullptr.
TEST(CompositeDriver, FallsBackToTheSecondDriverWhenTheFirstCannotOpen) {
    TwoDrivers d;
    d.first->AddDevice("Application Kestrin-01", "", nullptr);
    d.second->AddDevice("Application Kestrin-01", "", ScriptedPort::Opener(d.port));

    ASSERT_NE(d.composite.OpenByDescription("Application Kestrin-01"), nullptr);
    EXPECT_EQ(d.first->OpenAttempts(0), 1u);
    EXPECT_EQ(d.second->OpenAttempts(0), 1u);
    EXPECT_EQ(d.composite.OpenByDescription("no such writer"), nullptr);
}

// Passing nullptr to SetActiveDriver drops the test driver, and ActiveDriver() returns the same
// non-null default again. Resetting at the end keeps the replacement from reaching later tests.
TEST(DriverRegistry, TestDriverReplacesTheDefaultUntilReset) {
    const auto defaultDriver = qel::usb::ActiveDriver();
    ASSERT_NE(defaultDriver, nullptr);

    auto testDriver = std::make_shared<InProcessDriver>();
    qel::usb::SetActiveDriver(testDriver);
    EXPECT_EQ(qel::usb::ActiveDriver(), testDriver);
    qel::usb::SetActiveDriver(nullptr);
    EXPECT_EQ(qel::usb::ActiveDriver(), defaultDriver);
}

// The changed timeout outlives the test, so it is set back to QelREAD_TIMEOUT_MS at the end.
TEST(DriverRegistry, ReadTimeoutDefaultsToTheLibraryValueAndCanBeChanged) {
    EXPECT_EQ(qel::usb::ReadTimeoutMs(), QelREAD_TIMEOUT_MS);
    qel::usb::SetReadTimeoutMs(150);
    EXPECT_EQ(qel::usb::ReadTimeoutMs(), 150u);
    qel::usb::SetReadTimeoutMs(QelREAD_TIMEOUT_MS);
}

// There is no USB hardware here, and perhaps no USB access at all; enumerating must still work.
TEST(FtdiDriver, EnumerationWithoutHardwareIsHarmless) {
    // Index count is one past the last device, so its description is empty whatever the count is,
    // including zero.
    qel::usb::FtdiDriver driver;
    const uint32_t count = driver.Count();
    EXPECT_EQ(driver.Description(count), "");
    EXPECT_EQ(driver.OpenByDescription("qel: no device has this description"), nullptr);
}

}  // namespace
