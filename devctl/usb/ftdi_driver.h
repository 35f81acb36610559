// UsbDriver over libftdi1: the real writers, reached through their FTDI interface chip.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "usb/usb_driver.h"

struct ftdi_context;
struct libusb_device;

namespace qel::usb {

// Enumerates FTDI devices (vendor 0x0403; products 0x6001, 0x6010, 0x6011, 0x6014, 0x6015) by
// their USB product string. A machine without USB access (no libusb, no permission, no devices)
// simply has no devices: Count() is 0 and OpenByDescription() returns null.
class FtdiDriver : public UsbDriver {
  public:
    uint32_t Count() override;
    std::string Description(uint32_t index) override;
    // Tries the matching devices in enumeration order and returns the first one that opens and
    // accepts the link set-up. Opening detaches the kernel's ftdi_sio driver from the interface.
    std::unique_ptr<UsbPort> OpenByDescription(std::string_view description) override;
    // Devices are named by their USB serial number. An interface another program has claimed is
    // kInUse.
    std::vector<DeviceEntry> Devices() override;
    OpenResult OpenByName(std::string_view name, const DescriptionFilter& accept) override;
    OpenResult OpenFirst(std::string_view description) override;

  private:
    // Opens the first device `fits` takes that opens; with `firstOnly`, tries only the first.
    OpenResult OpenWhere(const std::function<bool(ftdi_context*, libusb_device*)>& fits,
                         bool firstOnly);

    std::mutex mutex_;
    std::vector<std::string> descriptions_;  // as of the last Count()
};

}  // namespace qel::usb
