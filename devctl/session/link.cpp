/*
 * Opens, closes and queries the session's single USB link. OpenLink first closes any previous
 * link. It then asks the active driver for a port, either by the session's chosen name or by the
 * first matching description. On success it stores the port in the internals and hands out a
 * handle value other than QelLINK_CLOSED. LinkIsOpen needs both that handle and the stored port,
 * which is why CloseLink clears both.
 */
#include "session/link.h"

#include <atomic>
#include <cstring>
#include <string>

#include "devctl/variant.h"
#include "session/session_internals.h"
#include "util/byte_io.h"

namespace qel::session {
namespace {

// Handle values shown in LinkHandle; never QelLINK_CLOSED.
uint32_t NextHandleValue() {
    static std::atomic<uint32_t> next{1};
    uint32_t value = next++;
    // The atomic increment gives each call its own value; when it lands on the closed value, the
    // next one is taken instead.
    return value == QelLINK_CLOSED ? next++ : value;
}

}  // namespace

bool DescriptionMatches(std::string_view description) {
    const std::string_view wanted = kTraits.writerDescription;
    if (kTraits.descriptionIsPrefix) return description.starts_with(wanted);
    return description == wanted;
}

namespace {

std::string_view ChosenName(const SessionBlock& session) {
    // strnlen bounds the name by the field size, so a name that fills the field without a
    // terminator still reads correctly; an empty result means no name was chosen.
    return {session.SessionName, strnlen(session.SessionName, sizeof session.SessionName)};
}

// The first writer whose description matches, in driver order; a failed open goes on with the
// next. Writers held by other programs are skipped, and reported when nothing else opened.
usb::OpenResult OpenFirstMatching(usb::UsbDriver& driver) {
    usb::OpenResult best;
    const uint32_t count = driver.Count();
    for (uint32_t i = 0; i < count; ++i) {
        std::string description = driver.Description(i);
        if (!DescriptionMatches(description)) continue;
        best = usb::Better(std::move(best), driver.OpenFirst(description));
        if (best.status == usb::OpenStatus::kOpened) break;
    }
    return best;
}

}  // namespace

uint32_t OpenLink(SessionBlock& session) {
    CloseLink(session);
    std::shared_ptr<usb::UsbDriver> driver = usb::ActiveDriver();
    if (!driver) return QelERR_NO_WRITER;
    const std::string_view name = ChosenName(session);
    usb::OpenResult opened = name.empty()
                                 ? OpenFirstMatching(*driver)
                                 : driver->OpenByName(name, [](std::string_view description) {
                                       return DescriptionMatches(description);
                                   });
    if (opened.status == usb::OpenStatus::kInUse) return QelERR_WRITER_IN_USE;
    // A kOpened status that comes without a port still counts as no writer.
    if (opened.status != usb::OpenStatus::kOpened || !opened.port) return QelERR_NO_WRITER;
    Internals(session).link = std::move(opened.port);
    session.LinkHandle = NextHandleValue();
    return QelOK;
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
    // The field is zeroed first so a shorter serial leaves no stale bytes; a longer serial is cut
    // to the field and may lack a terminator.
    std::memset(session.DeviceSerial, 0, sizeof session.DeviceSerial);
    std::memcpy(session.DeviceSerial, serial.data(),
                std::min(serial.size(), sizeof session.DeviceSerial));
    return QelOK;
}

}  // namespace qel::session
