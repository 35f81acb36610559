/*
 * Owns a descriptor through UniqueFd, opens read-only regular files and reads a span in full at an
 * offset.
 */
#include "files/posix_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace qel::files {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far is closed before the other's is taken. The self check keeps a
        // self-move from closing its own descriptor.
        Reset();
        fd_ = other.Release();
    }
    return *this;
}

void UniqueFd::Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::optional<OpenedFile> OpenRegularFile(const char* path) {
    if (path == nullptr) return std::nullopt;
    UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.Get() < 0) return std::nullopt;
    OpenedFile file{std::move(fd), {}};
    // Returning nullopt destroys `file`, so its descriptor is closed on this failure too.
    if (::fstat(file.fd.Get(), &file.info) != 0 || !S_ISREG(file.info.st_mode)) return std::nullopt;
    return file;
}

std::optional<size_t> ReadAt(int fd, std::span<uint8_t> out, uint64_t offset) {
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, off_t(offset + done));
        // A pread interrupted by a signal is retried. n == 0 means the file has ended, so a short
        // file yields fewer bytes than `out` holds.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        done += size_t(n);
    }
    return done;
}

}  // namespace qel::files
