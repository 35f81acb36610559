/*
 * Defines the device, read, firmware update and log show and log clear commands as functions that
 * ignore their arguments and return ExitCode::kOk.
 */
#include "commands.h"
namespace qelcli {
ExitCode RunDeviceCommand(Context&, DeviceCommand, const DeviceOptions&) {
    return ExitCode::kOk;
}
ExitCode RunRead(Context&, const std::string&, const std::string&) {
    return ExitCode::kOk;
}
ExitCode RunFirmwareUpdate(Context&, const std::string&, bool, const std::string&) {
    return ExitCode::kOk;
}
ExitCode RunLogShow(Context&) {
    return ExitCode::kOk;
}
ExitCode RunLogClear(Context&) {
    return ExitCode::kOk;
}
}  // namespace qelcli
