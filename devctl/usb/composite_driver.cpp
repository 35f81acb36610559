/*
 * Joins several UsbDrivers into one list of devices by index ranges. Count asks each driver and
 * stores the per-driver counts, and Description maps a combined index onto one driver through
 * those stored counts, so indices resolve only after Count has run. The open calls ask the drivers
 * in order.
 */
#include "usb/composite_driver.h"

namespace qel::usb {

CompositeDriver::CompositeDriver(std::vector<std::shared_ptr<UsbDriver>> drivers)
    : drivers_(std::move(drivers)), counts_(drivers_.size(), 0) {}

uint32_t CompositeDriver::Count() {
    // Counts are gathered without the lock and only the swap is locked, so mutex_ is never held
    // during a driver's Count.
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

std::vector<DeviceEntry> CompositeDriver::Devices() {
    std::vector<DeviceEntry> all;
    for (const auto& driver : drivers_) {
        for (DeviceEntry& entry : driver->Devices()) all.push_back(std::move(entry));
    }
    return all;
}

OpenResult CompositeDriver::OpenByName(std::string_view name, const DescriptionFilter& accept) {
    OpenResult best;
    for (const auto& driver : drivers_) {
        // A name stands for one writer: the first driver that knows it decides.
        best = Better(std::move(best), driver->OpenByName(name, accept));
        if (best.status != OpenStatus::kNotFound) break;
    }
    return best;
}

OpenResult CompositeDriver::OpenFirst(std::string_view description) {
    OpenResult best;
    for (const auto& driver : drivers_) {
        best = Better(std::move(best), driver->OpenFirst(description));
        // Keeps asking until a driver opens a port, with Better choosing which failure result to
        // keep.
        if (best.status == OpenStatus::kOpened) break;
    }
    return best;
}

}  // namespace qel::usb
