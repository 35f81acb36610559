/*
 * Writes a file as a uniquely named temporary beside the target, created with O_EXCL, written in
 * full, synced and then renamed over the target; on any failure the temporary is unlinked and the
 * errno text returned. ReadSmallFile accepts only regular files and reads them in 64 KiB chunks up
 * to a cap.
 */
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace qelcli {
namespace {

namespace fs = std::filesystem;

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// write may take fewer bytes than asked, so it loops; an interrupted call is retried, and an error
// or a zero-byte write returns false.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// A name beside the target that no other writer uses: process id and a counter.
fs::path TemporaryBeside(const fs::path& path, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    const std::string name = "." + path.filename().string() + ".tmp-" + std::to_string(::getpid()) +
                             "-" + std::to_string(counter++) + "-" + std::to_string(attempt);
    return path.parent_path() / name;
}

}  // namespace

std::optional<std::string> WriteFileAtomically(const fs::path& path,
                                               std::span<const uint8_t> bytes) {
    if (path.filename().empty()) return std::string("the path names no file");
    int fd = -1;
    fs::path temporary;
    // Up to 16 names are tried; only a name that already exists moves on to the next attempt, and
    // any other open error ends the write at once.
    for (unsigned attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = TemporaryBeside(path, attempt);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return ErrnoText(errno);
    }
    if (fd < 0) return ErrnoText(EEXIST);
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // errno is saved before close, which may change it; a failed write reports that saved error,
    // otherwise close's own error is reported.
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        const int error = written ? errno : writeError;
        ::unlink(temporary.c_str());
        return ErrnoText(error);
    }
    // rename replaces the target in one step only within one file system, which is why the
    // temporary sits in the target's own folder.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return ErrnoText(error);
    }
    return std::nullopt;
}

std::optional<std::string> WriteFileAtomically(const fs::path& path, std::string_view text) {
    return WriteFileAtomically(
        path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::optional<std::string> ReadSmallFile(const fs::path& path, size_t cap, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = ErrnoText(errno);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? ErrnoText(EISDIR) : std::string("not a regular file");
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = ErrnoText(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        // Example: with cap 100 and 60 bytes held, a 50-byte read makes 110 and refuses the file;
        // a file of exactly cap bytes is accepted.
        if (bytes.size() + size_t(n) > cap) {
            error = "larger than " + std::to_string(cap) + " bytes";
            ::close(fd);
            return std::nullopt;
        }
        bytes.append(chunk, size_t(n));
    }
    ::close(fd);
    return bytes;
}

}  // namespace qelcli
