/*
 * Writes operator files in two stages. First, Examine resolves symbolic links through
 * ResolveOutputPath and refuses an unnamed or non-regular target. Then WriteOperatorFile creates
 * an exclusive temporary file beside the resolved target, copies the old file's owner and mode
 * onto it, writes and flushes it, renames it over the target and flushes the folder.
 * CheckOutputPath runs only the first stage. ReadSmallFile opens without blocking, refuses
 * anything but a regular file and stops at a byte cap.
 */
#include "operator_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <variant>

namespace qel::commands {
namespace {

namespace fs = std::filesystem;

// As the kernel's own limit on nested links.
constexpr int kMaxLinkDepth = 40;

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// Loops because write may take fewer bytes than asked. EINTR is retried, and a zero-byte write
// sets EIO so the caller's errno-based reason is not stale.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// A name beside the target that no other writer uses: process id and a counter.
fs::path TemporaryBeside(const fs::path& target, unsigned attempt) {
    // Static and atomic, so each call in the process gets a new counter value, even across
    // threads. The attempt number is only added to that.
    static std::atomic<unsigned> counter{0};
    const std::string name = "." + target.filename().string() + ".tmp-" +
                             std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                             std::to_string(attempt);
    return target.parent_path() / name;
}

fs::path FolderOf(const fs::path& target) {
    return target.parent_path().empty() ? fs::path(".") : target.parent_path();
}

// The rename is only durable once the folder's entry is on disk too. File systems that cannot
// flush a folder say EINVAL; that is no fault of the write.
int FlushFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int result = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return result;
}

FileFault Fault(FileFault::Kind kind, const fs::path& path, std::string reason) {
    FileFault fault;
    fault.kind = kind;
    fault.path = path;
    fault.reason = std::move(reason);
    return fault;
}

const char* KindText(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

}  // namespace

// If lstat fails, as it does for a final target not yet created, the walk ends with that path. A
// chain of more than kMaxLinkDepth links reports ELOOP.
std::optional<fs::path> ResolveOutputPath(const fs::path& path, std::string& reason) {
    fs::path current = path;
    for (int depth = 0; depth <= kMaxLinkDepth; ++depth) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::error_code error;
        const fs::path target = fs::read_symlink(current, error);
        if (error) {
            reason = error.message();
            return std::nullopt;
        }
        // A link out/a.s pointing to ../b.s gives out/../b.s; the path is not normalized.
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    reason = ErrnoText(ELOOP);
    return std::nullopt;
}

namespace {

// The file a write to `path` would replace, and what it is now (`exists` false: nothing yet).
struct OutputTarget {
    fs::path target;
    struct stat existing {};
    bool exists = false;
};

std::variant<OutputTarget, FileFault> Examine(const fs::path& path) {
    using Kind = FileFault::Kind;
    if (path.filename().empty()) return Fault(Kind::kNoName, path, "the path names no file");
    std::string reason;
    const auto resolved = ResolveOutputPath(path, reason);
    if (!resolved) return Fault(Kind::kWriteFailed, path, reason);
    OutputTarget out;
    out.target = *resolved;
    // Checked again after resolving, since a link's target may itself end in a separator and name
    // no file.
    if (out.target.filename().empty()) return Fault(Kind::kNoName, path, "the path names no file");
    out.exists = ::stat(out.target.c_str(), &out.existing) == 0;
    // Only ENOENT means a file yet to be created. Any other stat failure stops here, before
    // anything is written.
    if (!out.exists && errno != ENOENT) return Fault(Kind::kWriteFailed, path, ErrnoText(errno));
    // Renaming over a device, FIFO or socket would replace it with a plain file.
    if (out.exists && !S_ISREG(out.existing.st_mode))
        return Fault(Kind::kNotRegular, path, KindText(out.existing.st_mode));
    return out;
}

}  // namespace

std::optional<FileFault> CheckOutputPath(const fs::path& path) {
    auto examined = Examine(path);
    if (auto* fault = std::get_if<FileFault>(&examined)) return *fault;
    return std::nullopt;
}

std::optional<FileFault> WriteOperatorFile(const fs::path& path, std::span<const uint8_t> bytes) {
    using Kind = FileFault::Kind;
    auto examined = Examine(path);
    if (auto* fault = std::get_if<FileFault>(&examined)) return *fault;
    const OutputTarget& output = std::get<OutputTarget>(examined);
    const fs::path& target = output.target;
    const struct stat& existing = output.existing;
    const bool exists = output.exists;

    int fd = -1;
    fs::path temporary;
    // O_EXCL makes a name already taken fail with EEXIST, so the loop moves on to the next name;
    // 16 collisions in a row give up. O_NOFOLLOW refuses a link placed at the temporary name.
    for (unsigned attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = TemporaryBeside(target, attempt);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST) return Fault(Kind::kWriteFailed, path, ErrnoText(errno));
    }
    if (fd < 0) return Fault(Kind::kWriteFailed, path, ErrnoText(EEXIST));

    // Used for any failure while fd is open. It removes the temporary so the target stays as it
    // was. errno is passed in before close and unlink can change it.
    auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return Fault(Kind::kWriteFailed, path, ErrnoText(error));
    };
    if (exists) {
        // The owner first: changing it may clear set-id bits that the mode then restores.
        // Only a privileged process may give the file away; for others the owner stays theirs.
        if (::fchown(fd, existing.st_uid, existing.st_gid) != 0 && errno != EPERM)
            return abandon(errno);
        // Only the permission, set-id and sticky bits are copied, not the file-type bits.
        if (::fchmod(fd, existing.st_mode & 07777) != 0) return abandon(errno);
    }
    // Flushed before the rename so the name never points at bytes not yet on disk.
    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) return abandon(errno);
    // close can still report a deferred write error, so it is checked too.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Fault(Kind::kWriteFailed, path, ErrnoText(error));
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Fault(Kind::kWriteFailed, path, ErrnoText(error));
    }
    // After the rename, the target already holds the new bytes. This fault only reports that the
    // entry may not be durable; nothing is undone.
    if (const int error = FlushFolder(FolderOf(target)); error != 0)
        return Fault(
            Kind::kWriteFailed, path,
            "the file was replaced but its folder could not be flushed: " + ErrnoText(error));
    return std::nullopt;
}

std::optional<FileFault> WriteOperatorFile(const fs::path& path, std::string_view text) {
    return WriteOperatorFile(path,
                             std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::optional<std::string> ReadSmallFile(const fs::path& path, size_t cap, std::string& error) {
    // O_NONBLOCK keeps open from waiting on a FIFO with no writer. O_NOCTTY keeps a terminal from
    // becoming the controlling one.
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
        // Checked before appending. With cap 100, reads of 64 and then 40 bytes fail on the
        // second, while a file of exactly cap bytes passes.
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

}  // namespace qel::commands
