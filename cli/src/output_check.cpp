#include "output_check.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace qelcli {

namespace {

// The errno that stops a file from being created in `folder`, 0 when none does.
int FolderError(const std::filesystem::path& parent) {
    const char* folder = parent.empty() ? "." : parent.c_str();
    struct stat info {};
    if (::stat(folder, &info) != 0) return errno;
    if (!S_ISDIR(info.st_mode)) return ENOTDIR;
    // A temporary file is created beside the target and renamed over it.
    if (::access(folder, W_OK | X_OK) != 0) return errno;
    return 0;
}

qel::commands::FileFault WriteFault(const std::string& path, std::string reason) {
    return {qel::commands::FileFault::Kind::kWriteFailed, path, std::move(reason)};
}

}  // namespace

std::optional<qel::commands::FileFault> CheckOutputFile(const std::string& path) {
    if (auto fault = qel::commands::CheckOutputPath(path)) return fault;
    std::string reason;
    const auto target = qel::commands::ResolveOutputPath(path, reason);
    if (!target) return WriteFault(path, reason);
    if (const int error = FolderError(target->parent_path()))
        return WriteFault(path, std::strerror(error));
    return std::nullopt;
}

std::optional<qel::commands::FileFault> CheckOutputFolder(const std::string& path) {
    if (const int error = FolderError(std::filesystem::path(path).parent_path()))
        return WriteFault(path, std::strerror(error));
    return std::nullopt;
}

}  // namespace qelcli
