/*
 * Copies the input bytes into an anonymous in-memory file (memfd) and exposes it as
 * /proc/self/fd/N, so code that opens files by path can read it. A failed create or a short write
 * leaves fd_ at -1 and path_ empty.
 */
#include "memory_file.h"

#include <sys/mman.h>
#include <unistd.h>

namespace qelfuzz {

MemoryFile::MemoryFile(std::span<const uint8_t> content) {
    fd_ = memfd_create("qel-fuzz-input", MFD_CLOEXEC);
    if (fd_ < 0) return;
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd_, content.data() + done, content.size() - done);
        if (n <= 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        done += size_t(n);
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
}

MemoryFile::~MemoryFile() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace qelfuzz
