// An operator file's path checked before the writer is touched, so that a command does not
// fetch or read for minutes and then find it has nowhere to put the result: what the write
// itself would refuse (no file name, a device, FIFO, socket or folder in the way) and a folder
// the file cannot go into (missing, not a folder, no permission to create a file there).
#pragma once

#include <optional>
#include <string>

#include "commands/operator_file.h"

namespace qelcli {

std::optional<qel::commands::FileFault> CheckOutputFile(const std::string& path);

// Only the folder part: whether a file can be created in the folder `path` names (its own
// links are not followed, the file may not exist yet).
std::optional<qel::commands::FileFault> CheckOutputFolder(const std::string& path);

}  // namespace qelcli
