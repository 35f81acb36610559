// The USB driver interface: the seven operations the library needs from a driver (count,
// description by index, open by description, write, read, close, device information).
// Backends: libftdi1 (real writers), Unix sockets (virtual writers), in-process (tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel::usb {

// One open device. Destroying it closes it.
class UsbPort {
  public:
    virtual ~UsbPort() = default;
    // One write call. Returns false when the call failed; `written` holds the bytes accepted.
    virtual bool Write(std::span<const uint8_t> bytes, size_t& written) = 0;
    // One read call: blocks until buffer.size() bytes arrived or the port's read time-out
    // expired. Returns false when the call failed; `got` holds the bytes received (fewer than
    // asked after a time-out or when the peer went away).
    virtual bool Read(std::span<uint8_t> buffer, size_t& got) = 0;
    // The interface's USB serial number (at most 16 characters). False when the query failed.
    virtual bool SerialNumber(std::string& serial) = 0;
    // True once the device turned this connection away before answering anything: it serves
    // another client. Such a port fails every call.
    virtual bool TurnedAway() const { return false; }
};

enum class DeviceKind : uint8_t { kUsb, kVirtual };

// One attached device as an enumeration found it.
struct DeviceEntry {
    DeviceKind kind = DeviceKind::kUsb;
    std::string name;    // virtual writers: their name; USB devices: their serial number
    std::string serial;  // USB serial number (at most 16 characters; may be empty)
    std::string description;
};

enum class OpenStatus : uint8_t {
    kOpened,
    kNotFound,  // no device fits
    kInUse,     // the device fits but another program or session holds it
    kFailed,    // the device fits but did not open
};

struct OpenResult {
    std::unique_ptr<UsbPort> port;  // set exactly when status is kOpened
    OpenStatus status = OpenStatus::kNotFound;
};

// Which descriptions the caller accepts.
using DescriptionFilter = std::function<bool(std::string_view)>;

// Of several results for one request, the one that tells the caller most: an opened port, else
// a device in use, else a device that failed, else nothing found.
OpenResult Better(OpenResult a, OpenResult b);

class UsbDriver {
  public:
    virtual ~UsbDriver() = default;
    // Enumerates the devices now attached; indices are valid until the next Count().
    virtual uint32_t Count() = 0;
    // Description text of device `index` (empty when the index is out of range).
    virtual std::string Description(uint32_t index) = 0;
    // Opens the first device with description `description` that opens (devices tried in index
    // order, so a stale entry does not hide a live one); null when none opens.
    virtual std::unique_ptr<UsbPort> OpenByDescription(std::string_view description) = 0;

    // The devices attached now with their identities, in index order. Enumerates afresh.
    // The default knows descriptions only.
    virtual std::vector<DeviceEntry> Devices();
    // Opens the first device (index order) whose description `accept` takes and whose name or
    // serial number equals `name`, and no other. A device held by another program, or by another
    // session of this one, is kInUse instead of being shared. The default finds nothing.
    virtual OpenResult OpenByName(std::string_view name, const DescriptionFilter& accept);
    // As OpenByDescription, with a device in use told apart from one missing or failed. The
    // default cannot tell them apart.
    virtual OpenResult OpenFirst(std::string_view description);
};

// The driver new links use: real devices first (libftdi1), then virtual writers (sockets), unless
// a test installed its own driver.
std::shared_ptr<UsbDriver> ActiveDriver();
// Replaces the active driver (null restores the default). For tests and tools.
void SetActiveDriver(std::shared_ptr<UsbDriver> driver);

// Read time-out of ports opened from now on, in milliseconds (default QelREAD_TIMEOUT_MS).
uint32_t ReadTimeoutMs();
void SetReadTimeoutMs(uint32_t ms);

}  // namespace qel::usb
