#include "usb/composite_driver.h"

namespace qel::usb {

CompositeDriver::CompositeDriver(std::vector<std::shared_ptr<UsbDriver>> drivers)
    : drivers_(std::move(drivers)), counts_(drivers_.size(), 0) {}

uint32_t CompositeDriver::Count() {
    std::vector<uint32_t> counts;
    uint32_t total = 0;
    for (const auto& driver : drivers_) {
        counts.push_back(driver->Count());
        total += counts.back();
    }
    std::lock_guard lock(mutex_);
    counts_ = std::move(counts);
    return total;
}

std::string CompositeDriver::Description(uint32_t index) {
    size_t driver = 0;
    {
        std::lock_guard lock(mutex_);
        while (driver < counts_.size() && index >= counts_[driver]) index -= counts_[driver++];
        if (driver == counts_.size()) return {};
    }
    return drivers_[driver]->Description(index);
}

std::unique_ptr<UsbPort> CompositeDriver::OpenByDescription(std::string_view description) {
    for (const auto& driver : drivers_) {
        if (std::unique_ptr<UsbPort> port = driver->OpenByDescription(description)) return port;
    }
    return nullptr;
}

}  // namespace qel::usb
