// The commands of the command line. Each one reports through the context's reporter, ends with
// exactly one result event and returns its exit code.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "command_context.h"
#include "writer_discovery.h"

namespace qelcli {

ExitCode RunList(Context& context);
ExitCode RunInfo(Context& context);

ExitCode RunImageInspect(Context& context, const std::string& file);
ExitCode RunImageDownload(Context& context, const std::string& file, bool security);
ExitCode RunImageUpload(Context& context, const std::string& out);
ExitCode RunChecksum(Context& context);

ExitCode RunPrmRegister(Context& context, const std::string& file, bool force);

ExitCode RunSetBuild(Context& context, const std::string& prm, const std::string& setup,
                     const std::string& out);
ExitCode RunSetSend(Context& context, const std::string& file, unsigned slot, bool makeDefault);
ExitCode RunSetFetch(Context& context, unsigned slot, const std::string& out);
ExitCode RunSetDelete(Context& context, unsigned slot);
ExitCode RunSetDefault(Context& context, unsigned slot);
ExitCode RunSetList(Context& context);

enum class DeviceCommand {
    kBlank,
    kErase,
    kProgram,
    kVerify,
    kEpv,
    kSecurity,
    kChecksum,
    kSignature
};

struct DeviceOptions {
    std::string sockets = "all";
    std::optional<std::string> serial;  // EPV only: ADDR:SIZE:START[:down]
    // Several writers: the serial numbers of the writers before this one, skipped so that no
    // two targets get the same number.
    unsigned serialOffset = 0;
};

// One command on every writer of `writers` at once, one session and one thread each; one result
// over all of them. `run` gets the writer's own context and its index in `writers`.
using WriterRun = std::function<ExitCode(Context& context, size_t index)>;
ExitCode RunOnWriters(Context& context, const std::vector<WriterEntry>& writers,
                      const WriterRun& run);

ExitCode RunDeviceCommand(Context& context, DeviceCommand command, const DeviceOptions& options);
ExitCode RunRead(Context& context, const std::string& sockets, const std::string& out);

ExitCode RunFirmwareUpdate(Context& context, const std::string& file, bool units,
                           const std::string& templateFile);
ExitCode RunLogShow(Context& context);
ExitCode RunLogClear(Context& context);

}  // namespace qelcli
