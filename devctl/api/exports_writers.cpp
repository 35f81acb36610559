// Extension export: the attached writers, so that a front end can offer a choice and name the
// one QelFlshOpen should open.
#include <algorithm>
#include <cstring>
#include <string>

#include "devctl/qel.h"
#include "session/link.h"
#include "usb/usb_driver.h"

namespace {

// Zero-fills the whole field, then copies at most N - 1 bytes, so the field always ends with a
// zero: a 40-character name in a 32-byte field keeps its first 31 characters.
template <size_t N>
void CopyCut(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

}  // namespace

// Returns 0 without an active driver. A null array only counts the writers; otherwise it fills
// min(capacity, writers) entries and returns the full count, capped at UINT32_MAX, which may
// exceed capacity. The driver's list is read afresh on each call, so the count can change between
// a counting call and a filling call.
QEL_API uint32_t QelListWriters(QelWriterInfo* writers, uint32_t capacity) {
    std::shared_ptr<qel::usb::UsbDriver> driver = qel::usb::ActiveDriver();
    if (!driver) return 0;
    const std::vector<qel::usb::DeviceEntry> devices = driver->Devices();
    if (writers != nullptr) {
        const size_t filled = std::min<size_t>(capacity, devices.size());
        for (size_t i = 0; i < filled; ++i) {
            const qel::usb::DeviceEntry& device = devices[i];
            QelWriterInfo& out = writers[i];
            out.Kind =
                device.kind == qel::usb::DeviceKind::kUsb ? QelWRITER_USB : QelWRITER_VIRTUAL;
            // Driven comes from the session layer's description match, the same test that marks a
            // writer usable in the command line.
            out.Driven = qel::session::DescriptionMatches(device.description) ? 1 : 0;
            CopyCut(out.Name, device.name);
            CopyCut(out.Serial, device.serial);
            CopyCut(out.Description, device.description);
        }
    }
    return uint32_t(std::min<size_t>(devices.size(), UINT32_MAX));
}
