// The driver new links use, and the read time-out of the ports they open.
#include <atomic>
#include <mutex>

#include "devctl/qel.h"
#include "usb/composite_driver.h"
#include "usb/ftdi_driver.h"
#include "usb/socket_driver.h"
#include "usb/usb_driver.h"

namespace qel::usb {
namespace {

std::mutex gDriverMutex;
std::shared_ptr<UsbDriver> gOverride;  // guarded by gDriverMutex
std::atomic<uint32_t> gReadTimeoutMs{QelREAD_TIMEOUT_MS};

std::shared_ptr<UsbDriver> DefaultDriver() {
    // Real writers first, then virtual ones; built once, enumerated afresh at every Count().
    static const std::shared_ptr<UsbDriver> driver =
        std::make_shared<CompositeDriver>(std::vector<std::shared_ptr<UsbDriver>>{
            std::make_shared<FtdiDriver>(), std::make_shared<SocketDriver>()});
    return driver;
}

}  // namespace

std::shared_ptr<UsbDriver> ActiveDriver() {
    {
        std::lock_guard lock(gDriverMutex);
        if (gOverride) return gOverride;
    }
    return DefaultDriver();
}

void SetActiveDriver(std::shared_ptr<UsbDriver> driver) {
    std::lock_guard lock(gDriverMutex);
    gOverride = std::move(driver);
}

uint32_t ReadTimeoutMs() {
    return gReadTimeoutMs.load();
}

void SetReadTimeoutMs(uint32_t ms) {
    gReadTimeoutMs.store(ms);
}

}  // namespace qel::usb
