/*
 * Keeps an in-memory list of devices, each a description, a serial and an open function, appended
 * by AddDevice and read only under mutex_. OpenByDescription tries matching devices directly.
 * OpenByName and OpenFirst go through OpenWhere, which picks indices under the lock and hands each
 * one to OpenHeld. OpenHeld sets the device's shared held flag, calls the open function without
 * the lock and wraps the port in a HeldPort, whose destruction clears the flag. Each try on a
 * device adds one to its openAttempts, even when its open function is empty.
 */
#include "usb/inproc_driver.h"

#include <algorithm>
#include <atomic>

namespace qel::usb {
namespace {

constexpr size_t kSerialMax = 16;

// The opened port as the device shows it: the port's byte stream with the device's serial.
class DevicePort : public UsbPort {
  public:
    DevicePort(std::unique_ptr<UsbPort> port, std::string serial)
        : port_(std::move(port)), serial_(std::move(serial)) {}

    bool Write(std::span<const uint8_t> bytes, size_t& written) override {
        return port_->Write(bytes, written);
    }
    bool Read(std::span<uint8_t> buffer, size_t& got) override { return port_->Read(buffer, got); }
    // Succeeds only when the wrapped port's own query does; a non-empty stored serial then
    // replaces that answer, cut to 16 characters, so a stored serial of 18 characters is reported
    // by its first 16.
    bool SerialNumber(std::string& serial) override {
        if (!port_->SerialNumber(serial)) return false;
        if (!serial_.empty()) serial = serial_.substr(0, kSerialMax);
        return true;
    }

  private:
    std::unique_ptr<UsbPort> port_;
    std::string serial_;
};

// A port opened through OpenByName or OpenFirst holds its device until it goes.
class HeldPort : public DevicePort {
  public:
    HeldPort(std::unique_ptr<UsbPort> port, std::string serial,
             std::shared_ptr<std::atomic<bool>> held)
        : DevicePort(std::move(port), std::move(serial)), held_(std::move(held)) {}
    // Releasing the hold lets the next OpenByName or OpenFirst on this device open it instead of
    // getting kInUse.
    ~HeldPort() override { held_->store(false); }

  private:
    // Shared with the Device entry, so the flag stays valid even when AddDevice reallocates
    // devices_ while this port lives.
    std::shared_ptr<std::atomic<bool>> held_;
};

}  // namespace

void InProcessDriver::AddDevice(std::string description, std::string serial, OpenFunction open) {
    std::lock_guard lock(mutex_);
    devices_.push_back({std::move(description), std::move(serial), std::move(open)});
}

std::vector<DeviceEntry> InProcessDriver::Devices() {
    std::lock_guard lock(mutex_);
    ++countCalls_;
    std::vector<DeviceEntry> devices;
    for (const Device& device : devices_) {
        const std::string serial = device.serial.substr(0, kSerialMax);
        // Name and serial are both the serial cut to 16 characters, the same form OpenByName
        // compares against; this call also counts in CountCalls.
        devices.push_back({DeviceKind::kUsb, serial, serial, device.description});
    }
    return devices;
}

// index must be below devices_.size(); callers take it from a check made under the lock, and
// devices_ is only ever appended to.
OpenResult InProcessDriver::OpenHeld(size_t index) {
    OpenFunction open;
    std::string serial;
    std::shared_ptr<std::atomic<bool>> held;
    OpenResult result;
    {
        std::lock_guard lock(mutex_);
        Device& device = devices_[index];
        // exchange returns the previous state, so testing and taking the hold happen in one step;
        // a device already held answers kInUse without counting an attempt.
        if (device.held->exchange(true)) {
            result.status = OpenStatus::kInUse;
            return result;
        }
        ++device.openAttempts;
        open = device.open;
        serial = device.serial;
        held = device.held;
    }
    // Called without the lock: an open function may well use the driver itself.
    std::unique_ptr<UsbPort> port = open ? open() : nullptr;
    if (!port) {
        // A failed open gives the hold back, so a later call can try the device again.
        held->store(false);
        result.status = OpenStatus::kFailed;
        return result;
    }
    result.port = std::make_unique<HeldPort>(std::move(port), std::move(serial), std::move(held));
    result.status = OpenStatus::kOpened;
    return result;
}

OpenResult InProcessDriver::OpenWhere(const std::function<bool(const Device&)>& fits,
                                      bool firstOnly) {
    OpenResult best;
    // The lock is taken afresh for each index and released before OpenHeld, which takes it itself;
    // the size is checked again each time because devices may be added in between.
    for (size_t index = 0;; ++index) {
        {
            std::lock_guard lock(mutex_);
            if (index >= devices_.size()) return best;
            if (!fits(devices_[index])) continue;
        }
        best = Better(std::move(best), OpenHeld(index));
        // With firstOnly the first fitting device decides the result, whether it opened or not.
        if (best.status == OpenStatus::kOpened || firstOnly) return best;
    }
}

OpenResult InProcessDriver::OpenByName(std::string_view name, const DescriptionFilter& accept) {
    if (name.empty()) return {};
    return OpenWhere(
        [&](const Device& device) {
            // The serial is cut as in Devices, so a device with an 18-character serial is found by
            // its first 16 characters.
            return device.serial.substr(0, kSerialMax) == name && accept(device.description);
        },
        true);
}

OpenResult InProcessDriver::OpenFirst(std::string_view description) {
    return OpenWhere([&](const Device& device) { return device.description == description; },
                     false);
}

uint32_t InProcessDriver::Count() {
    std::lock_guard lock(mutex_);
    ++countCalls_;
    return uint32_t(devices_.size());
}

std::string InProcessDriver::Description(uint32_t index) {
    std::lock_guard lock(mutex_);
    return index < devices_.size() ? devices_[index].description : std::string();
}

std::unique_ptr<UsbPort> InProcessDriver::OpenByDescription(std::string_view description) {
    for (size_t index = 0;; ++index) {
        OpenFunction open;
        std::string serial;
        {
            std::lock_guard lock(mutex_);
            if (index >= devices_.size()) return nullptr;
            Device& device = devices_[index];
            // Unlike OpenHeld, this ignores the held flag and counts a try on every matching
            // device until one opens or the list ends.
            if (device.description != description) continue;
            ++device.openAttempts;
            open = device.open;
            serial = device.serial;
        }
        // Called without the lock: an open function may well use the driver itself.
        if (open) {
            if (std::unique_ptr<UsbPort> port = open()) {
                return std::make_unique<DevicePort>(std::move(port), std::move(serial));
            }
        }
    }
}

uint32_t InProcessDriver::OpenAttempts(uint32_t index) const {
    std::lock_guard lock(mutex_);
    return index < devices_.size() ? devices_[index].openAttempts : 0;
}

uint32_t InProcessDriver::TotalOpenAttempts() const {
    std::lock_guard lock(mutex_);
    uint32_t total = 0;
    for (const Device& device : devices_) total += device.openAttempts;
    return total;
}

uint32_t InProcessDriver::CountCalls() const {
    std::lock_guard lock(mutex_);
    return countCalls_;
}

std::string InProcessDriver::Serial(uint32_t index) const {
    std::lock_guard lock(mutex_);
    return index < devices_.size() ? devices_[index].serial : std::string();
}

}  // namespace qel::usb
