// Files written for the operator (uploaded images, read-back targets, fetched setting files) and
// the small files read from the operator.
//
// A file is written to a temporary file in the target's folder, flushed to disk, renamed over
// the target and the folder flushed too: a reader never sees half a file, and a write that
// fails at any point leaves the old file as it was and no temporary file behind. An existing
// target keeps its permission bits (and its owner where the process may set it). A symbolic
// link is followed: its final target is replaced, the link stays. Anything that is not a
// regular file (device node, FIFO, socket, directory) is refused before anything is written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qel::commands {

// Why an operator file was not written.
struct FileFault {
    enum class Kind {
        kNotRegular,  // the path (or a link's target) is a device, FIFO, socket or folder
        kNoName,      // the path names no file ("", "dir/")
        kWriteFailed  // creating, writing, flushing or renaming failed (reason: errno text)
    };
    Kind kind = Kind::kWriteFailed;
    std::filesystem::path path;  // the path the operator gave
    std::string reason;          // for the operator, e.g. "No space left on device"
};

// What WriteOperatorFile would refuse before writing anything (no file name, a loop of links,
// not a regular file); a command that writes several files checks them all first.
std::optional<FileFault> CheckOutputPath(const std::filesystem::path& path);

// nullopt when the file is in place.
std::optional<FileFault> WriteOperatorFile(const std::filesystem::path& path,
                                           std::span<const uint8_t> bytes);
std::optional<FileFault> WriteOperatorFile(const std::filesystem::path& path,
                                           std::string_view text);

// The file a write to `path` replaces: `path` itself, or the final target of the symbolic
// links it names (relative targets are taken from the link's folder). nullopt with `reason`
// set for a loop of links or links nested too deep.
std::optional<std::filesystem::path> ResolveOutputPath(const std::filesystem::path& path,
                                                       std::string& reason);

// A whole small regular file (at most `cap` bytes). nullopt with `error` set when it cannot
// be read, is not a regular file or is larger than the cap. A FIFO is never waited on.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path, size_t cap,
                                         std::string& error);

}  // namespace qel::commands
