/*
 * Opens the session's link by asking the active driver to enumerate, then opening the first device
 * whose description matches the writer traits. The port goes into the session's internals and the
 * session gets a fresh nonzero handle. A link counts as open only while both the handle and the
 * port are set.
 */
#include "usb/link.h"

#include <atomic>
#include <cstring>

#include "api/session_internals.h"
#include "devctl/variant.h"
#include "util/byte_io.h"

namespace qel::usb {
namespace {

// Handle values shown in LinkHandle; never QelLINK_CLOSED.
uint32_t NextHandleValue() {
    static std::atomic<uint32_t> next{1};
    uint32_t value = next++;
    // If the counter lands on QelLINK_CLOSED, the following value is used instead.
    return value == QelLINK_CLOSED ? next++ : value;
}

}  // namespace

bool DescriptionMatches(std::string_view description) {
    const std::string_view wanted = kTraits.writerDescription;
    if (kTraits.descriptionIsPrefix) return description.starts_with(wanted);
    return description == wanted;
}

bool OpenLink(SessionBlock& session) {
    // Closing first means a failed open leaves the session closed rather than still holding its
    // earlier link.
    CloseLink(session);
    std::shared_ptr<UsbDriver> driver = ActiveDriver();
    if (!driver) return false;
    const uint32_t count = driver->Count();
    for (uint32_t i = 0; i < count; ++i) {
        std::string description = driver->Description(i);
        if (!DescriptionMatches(description)) continue;
        if (auto port = driver->OpenByDescription(description)) {
            Internals(session).link = std::move(port);
            session.LinkHandle = NextHandleValue();
            return true;
        }
    }
    return false;
}

void CloseLink(SessionBlock& session) {
    Internals(session).link.reset();
    session.LinkHandle = QelLINK_CLOSED;
}

bool LinkIsOpen(const SessionBlock& session) {
    return session.LinkHandle != QelLINK_CLOSED && session.Internals->link != nullptr;
}

uint32_t ReadDeviceInformation(SessionBlock& session) {
    if (!LinkIsOpen(session)) return QelERR_LINK_CLOSED;
    std::string serial;
    if (!Internals(session).link->SerialNumber(serial)) return QelERR_NULL_HANDLE;
    // Zeroing first keeps a shorter serial from leaving bytes of an earlier one; a serial that
    // fills the field has no terminating zero.
    std::memset(session.DeviceSerial, 0, sizeof session.DeviceSerial);
    std::memcpy(session.DeviceSerial, serial.data(),
                std::min(serial.size(), sizeof session.DeviceSerial));
    return QelOK;
}

}  // namespace qel::usb
