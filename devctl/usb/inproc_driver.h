// UsbDriver whose devices are objects of the same process: the tests' writers. Each device is a
// description, a serial number and a function that opens it; the driver counts open attempts so
// that tests can tell which devices the library tried to open.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "usb/usb_driver.h"

namespace qel::usb {

class InProcessDriver : public UsbDriver {
  public:
    using OpenFunction = std::function<std::unique_ptr<UsbPort>()>;

    // Appends a device at the next index. An empty `open`, or one that returns null, makes every
    // open attempt of the device fail. A non-empty `serial` is what the opened port's
    // SerialNumber() reports (at most 16 characters) whenever the port's own query succeeds;
    // with an empty `serial` the port answers for itself.
    void AddDevice(std::string description, std::string serial, OpenFunction open);

    uint32_t Count() override;
    std::string Description(uint32_t index) override;
    // Tries the devices whose description equals `description` in index order and returns the
    // first port that opens; each try counts as one open attempt of that device.
    std::unique_ptr<UsbPort> OpenByDescription(std::string_view description) override;
    // Devices are named by their serial number. A port opened through OpenByName or OpenFirst
    // holds its device until it is destroyed, as a claimed USB interface is: further opens
    // through these two are kInUse meanwhile. OpenByDescription ignores the hold.
    std::vector<DeviceEntry> Devices() override;
    OpenResult OpenByName(std::string_view name, const DescriptionFilter& accept) override;
    OpenResult OpenFirst(std::string_view description) override;

    // Open attempts of device `index` so far (0 for an index out of range).
    uint32_t OpenAttempts(uint32_t index) const;
    // Open attempts of all devices together.
    uint32_t TotalOpenAttempts() const;
    // Calls of Count() so far: tests use it to see whether the library enumerated again.
    uint32_t CountCalls() const;
    std::string Serial(uint32_t index) const;

  private:
    struct Device {
        std::string description;
        std::string serial;
        OpenFunction open;
        uint32_t openAttempts = 0;
        std::shared_ptr<std::atomic<bool>> held = std::make_shared<std::atomic<bool>>(false);
    };
    OpenResult OpenHeld(size_t index);
    OpenResult OpenWhere(const std::function<bool(const Device&)>& fits, bool firstOnly);

    mutable std::mutex mutex_;
    std::vector<Device> devices_;
    uint32_t countCalls_ = 0;
};

}  // namespace qel::usb
