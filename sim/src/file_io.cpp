/*
 * Reads whole files up to a size limit and replaces files atomically. Bytes go to a sibling .tmp
 * file and are flushed with fsync, then the temporary file is renamed over the target. Failures
 * come back as Error values that carry the path and the system error text, and the temporary file
 * is removed when a write or a rename fails.
 */
#include "file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

namespace sim {
namespace {

Error SystemError(ErrorCode code, const std::string& what, const std::filesystem::path& path) {
    return Error{code, what + " " + path.string() + ": " + std::strerror(errno)};
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // Retries a write interrupted by a signal; a write of zero bytes counts as a failure, so
        // the loop cannot spin.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes = bytes.subspan(size_t(n));
    }
    return true;
}

}  // namespace

Result<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path, size_t maxSize) {
    std::error_code ec;
    // The size is checked before anything is read, so an oversized file is refused without loading
    // it.
    auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return Error{ErrorCode::FileUnreadable,
                     "cannot read " + path.string() + ": " + ec.message()};
    if (size > maxSize) {
        return Error{ErrorCode::TooLarge,
                     path.string() + " is larger than " + std::to_string(maxSize) + " bytes"};
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(size);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) {
        return Error{ErrorCode::FileUnreadable, "cannot read " + path.string()};
    }
    return bytes;
}

Status WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    std::error_code ec;
    // An error while creating the parent directories is ignored here; the open below then reports
    // the missing directory.
    std::filesystem::create_directories(path.parent_path(), ec);
    auto temp = path;
    temp += ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return SystemError(ErrorCode::WriteFailed, "cannot create", temp);
    bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // errno is saved before close, which may change it, so the message names the write or fsync
    // error.
    int savedErrno = errno;
    ::close(fd);
    if (!written) {
        errno = savedErrno;
        auto error = SystemError(ErrorCode::WriteFailed, "cannot write", temp);
        std::filesystem::remove(temp, ec);
        return error;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        auto error = SystemError(ErrorCode::WriteFailed, "cannot replace", path);
        std::filesystem::remove(temp, ec);
        return error;
    }
    return std::nullopt;
}

}  // namespace sim
