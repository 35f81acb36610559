// UsbDriver that shows several drivers as one: the devices of the first driver, then those of the
// second, and so on. The library's default driver is the real devices followed by the virtual
// writers.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "usb/usb_driver.h"

namespace qel::usb {

class CompositeDriver : public UsbDriver {
  public:
    explicit CompositeDriver(std::vector<std::shared_ptr<UsbDriver>> drivers);

    uint32_t Count() override;
    std::string Description(uint32_t index) override;
    // Asks each driver in turn and returns the first port opened.
    std::unique_ptr<UsbPort> OpenByDescription(std::string_view description) override;
    std::vector<DeviceEntry> Devices() override;
    // Each driver in turn; the first port opened, else the most telling failure.
    OpenResult OpenByName(std::string_view name, const DescriptionFilter& accept) override;
    OpenResult OpenFirst(std::string_view description) override;

  private:
    std::vector<std::shared_ptr<UsbDriver>> drivers_;
    std::mutex mutex_;
    std::vector<uint32_t> counts_;  // per driver, as of the last Count()
};

}  // namespace qel::usb
