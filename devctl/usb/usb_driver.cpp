// What every driver offers even when it knows only descriptions.
#include "usb/usb_driver.h"

namespace qel::usb {
namespace {

// Maps a status to its position in kOrder, so kNotFound=0, kFailed=1, kInUse=2 and kOpened=3. A
// value outside the list also ranks 0.
int Rank(OpenStatus status) {
    constexpr OpenStatus kOrder[] = {OpenStatus::kNotFound, OpenStatus::kFailed, OpenStatus::kInUse,
                                     OpenStatus::kOpened};
    for (int i = 0; i < 4; ++i)
        if (kOrder[i] == status) return i;
    return 0;
}

}  // namespace

// b wins only when it ranks strictly higher, so ties keep a. For example, a=kFailed (1) and
// b=kInUse (2) return b, while two kInUse results return a.
OpenResult Better(OpenResult a, OpenResult b) {
    return Rank(b.status) > Rank(a.status) ? std::move(b) : std::move(a);
}

// Built from Count() and then Description(i), so each entry keeps kind kUsb with an empty name and
// serial.
std::vector<DeviceEntry> UsbDriver::Devices() {
    std::vector<DeviceEntry> devices;
    const uint32_t count = Count();
    for (uint32_t i = 0; i < count; ++i) {
        DeviceEntry entry;
        entry.description = Description(i);
        devices.push_back(std::move(entry));
    }
    return devices;
}

OpenResult UsbDriver::OpenByName(std::string_view, const DescriptionFilter&) {
    return {};
}

// Without a finer driver, a null port is always reported as kFailed, even when no device had that
// description.
OpenResult UsbDriver::OpenFirst(std::string_view description) {
    OpenResult result;
    result.port = OpenByDescription(description);
    result.status = result.port ? OpenStatus::kOpened : OpenStatus::kFailed;
    return result;
}

}  // namespace qel::usb
