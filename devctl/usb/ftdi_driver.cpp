#include "usb/ftdi_driver.h"

#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <optional>
#include <thread>

namespace qel::usb {
namespace {

// Link set-up of an opened writer interface. The writer speaks a plain byte stream, so:
// - the chip is reset and left in the mode its EEPROM configures (bit-bang off), as the vendor
//   driver leaves it after an open; baud rate and flow control stay at their power-on defaults
//   (9600 8N1, none), which is what the vendor driver used as well;
// - both FIFOs are purged so that nothing from an earlier session is taken for an answer;
// - the latency timer is 2 ms instead of the chip's 16 ms: answers are short frames and every
//   exchange waits for one, so a small timer keeps each exchange from costing 16 ms.
// Multi-interface chips (FT2232, FT4232) are used on interface A, libftdi's default.
constexpr unsigned char kLatencyTimerMs = 2;

// USB string descriptors hold at most 126 characters.
constexpr int kStringBufferSize = 128;
constexpr size_t kSerialMax = 16;

struct ContextDeleter {
    void operator()(ftdi_context* context) const { ftdi_free(context); }
};
using Context = std::unique_ptr<ftdi_context, ContextDeleter>;

struct DeviceListDeleter {
    void operator()(ftdi_device_list* list) const { ftdi_list_free2(list); }
};
using DeviceList = std::unique_ptr<ftdi_device_list, DeviceListDeleter>;

// A fresh libftdi context, null when libusb cannot be initialised (no USB access at all).
Context NewContext() {
    return Context(ftdi_new());
}

// The attached FTDI devices. Vendor and product 0 make libftdi select vendor 0x0403 with the
// products 0x6001, 0x6010, 0x6011, 0x6014 and 0x6015. A failed enumeration is an empty list.
DeviceList FindDevices(ftdi_context* context) {
    ftdi_device_list* list = nullptr;
    // Even a failed search may have built part of the list; own it either way.
    const int found = ftdi_usb_find_all(context, &list, 0, 0);
    DeviceList owned(list);
    if (found < 0) owned.reset();
    return owned;
}

// The device's USB product string; nullopt when it cannot be read (no permission, unplugged).
std::optional<std::string> ProductString(ftdi_context* context, libusb_device* device) {
    char text[kStringBufferSize] = {};
    if (ftdi_usb_get_strings(context, device, nullptr, 0, text, sizeof text, nullptr, 0) < 0) {
        return std::nullopt;
    }
    return std::string(text, strnlen(text, sizeof text));
}

// The device's USB product and serial strings; nullopt when they cannot be read.
std::optional<DeviceEntry> Identity(ftdi_context* context, libusb_device* device) {
    char product[kStringBufferSize] = {};
    char serial[kStringBufferSize] = {};
    if (ftdi_usb_get_strings(context, device, nullptr, 0, product, sizeof product, serial,
                             sizeof serial) < 0) {
        return std::nullopt;
    }
    DeviceEntry entry;
    entry.kind = DeviceKind::kUsb;
    entry.description.assign(product, strnlen(product, sizeof product));
    entry.serial.assign(serial, std::min(strnlen(serial, sizeof serial), kSerialMax));
    entry.name = entry.serial;
    return entry;
}

// libftdi's result when the interface cannot be claimed: another program (or another session of
// this one) holds it.
constexpr int kClaimFailed = -5;

bool ConfigureLink(ftdi_context* context) {
    return ftdi_usb_reset(context) == 0 && ftdi_set_bitmode(context, 0, BITMODE_RESET) == 0 &&
           ftdi_tcioflush(context) == 0 && ftdi_set_latency_timer(context, kLatencyTimerMs) == 0;
}

class FtdiPort : public UsbPort {
  public:
    FtdiPort(Context context, uint32_t readTimeoutMs)
        : context_(std::move(context)), readTimeoutMs_(readTimeoutMs) {}

    ~FtdiPort() override { ftdi_usb_close(context_.get()); }

    bool Write(std::span<const uint8_t> bytes, size_t& written) override {
        written = 0;
        if (bytes.size() > size_t(INT_MAX)) return false;
        const int sent = ftdi_write_data(context_.get(), bytes.data(), int(bytes.size()));
        if (sent < 0) return false;
        written = size_t(sent);
        return true;
    }

    bool Read(std::span<uint8_t> buffer, size_t& got) override {
        using Clock = std::chrono::steady_clock;
        got = 0;
        const auto deadline = Clock::now() + std::chrono::milliseconds(readTimeoutMs_);
        while (got < buffer.size()) {
            // Each transfer is bounded by what is left of the time-out. The chip normally answers
            // every latency period (with status bytes only when it has no data), so a call
            // returns long before that; the bound matters only for a chip that stops answering.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            context_->usb_read_timeout = int(std::clamp<int64_t>(left.count(), 1, INT_MAX));
            const size_t want = std::min(buffer.size() - got, size_t(INT_MAX));
            const int n = ftdi_read_data(context_.get(), buffer.data() + got, int(want));
            if (n == LIBUSB_ERROR_TIMEOUT) {
                // Nothing arrived within the time left: that is a short read, not a failure.
            } else if (n < 0) {
                return false;
            } else {
                got += size_t(n);
            }
            if (got == buffer.size() || Clock::now() >= deadline) break;
            if (n <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    bool SerialNumber(std::string& serial) override {
        // Asked of the open handle through libusb directly: libftdi's string query closes the
        // handle when it fails, which would end the link.
        libusb_device_handle* handle = context_->usb_dev;
        if (handle == nullptr) return false;
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(libusb_get_device(handle), &descriptor) < 0) return false;
        unsigned char text[kStringBufferSize] = {};
        if (descriptor.iSerialNumber == 0) {
            serial.clear();
            return true;
        }
        const int length = libusb_get_string_descriptor_ascii(handle, descriptor.iSerialNumber,
                                                              text, sizeof text - 1);
        if (length < 0) return false;
        serial.assign(reinterpret_cast<const char*>(text), std::min(size_t(length), kSerialMax));
        return true;
    }

  private:
    Context context_;
    uint32_t readTimeoutMs_;
};

}  // namespace

uint32_t FtdiDriver::Count() {
    std::vector<std::string> found;
    if (Context context = NewContext()) {
        DeviceList list = FindDevices(context.get());
        for (ftdi_device_list* node = list.get(); node != nullptr; node = node->next) {
            found.push_back(ProductString(context.get(), node->dev).value_or(""));
        }
    }
    std::lock_guard lock(mutex_);
    descriptions_ = std::move(found);
    return uint32_t(descriptions_.size());
}

std::string FtdiDriver::Description(uint32_t index) {
    std::lock_guard lock(mutex_);
    return index < descriptions_.size() ? descriptions_[index] : std::string();
}

std::unique_ptr<UsbPort> FtdiDriver::OpenByDescription(std::string_view description) {
    return OpenFirst(description).port;
}

OpenResult FtdiDriver::OpenWhere(const std::function<bool(ftdi_context*, libusb_device*)>& fits,
                                 bool firstOnly) {
    const uint32_t timeoutMs = ReadTimeoutMs();
    OpenResult best;
    // The context becomes the port's: the libusb device of the enumeration lives in it.
    Context context = NewContext();
    if (!context) return best;
    DeviceList list = FindDevices(context.get());
    for (ftdi_device_list* node = list.get(); node != nullptr; node = node->next) {
        if (!fits(context.get(), node->dev)) continue;
        const int opened = ftdi_usb_open_dev(context.get(), node->dev);
        if (opened == 0 && ConfigureLink(context.get())) {
            list.reset();
            best.port = std::make_unique<FtdiPort>(std::move(context), timeoutMs);
            best.status = OpenStatus::kOpened;
            return best;
        }
        // A failed open may leave the handle behind; close it before trying the next device.
        ftdi_usb_close(context.get());
        OpenResult failed;
        failed.status = opened == kClaimFailed ? OpenStatus::kInUse : OpenStatus::kFailed;
        best = Better(std::move(best), std::move(failed));
        if (firstOnly) break;
    }
    return best;
}

OpenResult FtdiDriver::OpenFirst(std::string_view description) {
    return OpenWhere(
        [&](ftdi_context* context, libusb_device* device) {
            const std::optional<std::string> product = ProductString(context, device);
            return product && *product == description;
        },
        false);
}

OpenResult FtdiDriver::OpenByName(std::string_view name, const DescriptionFilter& accept) {
    if (name.empty()) return {};
    return OpenWhere(
        [&](ftdi_context* context, libusb_device* device) {
            const std::optional<DeviceEntry> entry = Identity(context, device);
            return entry && entry->serial == name && accept(entry->description);
        },
        true);
}

std::vector<DeviceEntry> FtdiDriver::Devices() {
    std::vector<DeviceEntry> devices;
    Context context = NewContext();
    if (!context) return devices;
    DeviceList list = FindDevices(context.get());
    for (ftdi_device_list* node = list.get(); node != nullptr; node = node->next) {
        // A device whose strings cannot be read (no permission) could not be opened either.
        if (std::optional<DeviceEntry> entry = Identity(context.get(), node->dev))
            devices.push_back(std::move(*entry));
    }
    return devices;
}

}  // namespace qel::usb
