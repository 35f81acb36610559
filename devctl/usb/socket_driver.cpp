#include "usb/socket_driver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace qel::usb {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Texts beside a socket are read with a cap: they come from whoever created the directory.
constexpr size_t kDescriptionCap = 256;
constexpr size_t kSerialCap = 64;
constexpr size_t kSerialMax = 16;

// The contents of a small regular file, at most `cap` bytes, without one trailing newline;
// nullopt when it is missing or not a regular file. Opened non-blocking so that a FIFO put in
// its place cannot stall the caller.
std::optional<std::string> ReadSmallText(const fs::path& path, size_t cap) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<std::string> text;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        std::string bytes(cap, '\0');
        size_t got = 0;
        while (got < cap) {
            const ssize_t n = ::read(fd, bytes.data() + got, cap - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += size_t(n);
        }
        bytes.resize(got);
        if (!bytes.empty() && bytes.back() == '\n') bytes.pop_back();
        text = std::move(bytes);
    }
    ::close(fd);
    return text;
}

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return int(std::clamp<int64_t>(left.count(), 0, 1 << 30));
}

// Waits until `fd` is ready for `events` or the deadline passed. False on a poll error.
bool WaitReady(int fd, short events, Clock::time_point deadline) {
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, MillisecondsLeft(deadline));
    return ready >= 0 || errno == EINTR;
}

class SocketPort : public UsbPort {
  public:
    SocketPort(int fd, int lockFd, fs::path serialFile, uint32_t timeoutMs)
        : fd_(fd), lockFd_(lockFd), serialFile_(std::move(serialFile)), timeoutMs_(timeoutMs) {}
    ~SocketPort() override {
        ::close(fd_);
        if (lockFd_ >= 0) ::close(lockFd_);  // releases the writer for the next program
    }

    // Sends everything, waiting for room at most the read time-out: a writer that stops reading
    // yields a short write instead of a worker blocked for ever. A closed peer fails the call.
    bool Write(std::span<const uint8_t> bytes, size_t& written) override {
        written = 0;
        const auto deadline = Deadline();
        while (written < bytes.size()) {
            const ssize_t n =
                ::send(fd_, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
            if (n > 0) {
                written += size_t(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EPIPE || errno == ECONNRESET)) NoteReset();
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
            if (Clock::now() >= deadline) return true;
            if (!WaitReady(fd_, POLLOUT, deadline)) return false;
        }
        return true;
    }

    // Collects bytes until the buffer is full or the time-out expired. A peer that closed the
    // connection ends the read early with what arrived (a short read), like a writer that went
    // silent; only a socket error fails the call.
    bool Read(std::span<uint8_t> buffer, size_t& got) override {
        got = 0;
        const auto deadline = Deadline();
        while (got < buffer.size()) {
            const ssize_t n = ::recv(fd_, buffer.data() + got, buffer.size() - got, 0);
            if (n > 0) {
                got += size_t(n);
                answered_ = true;
                continue;
            }
            if (n == 0) return true;
            if (errno == EINTR) continue;
            if (errno == ECONNRESET) {
                NoteReset();
                return true;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
            if (Clock::now() >= deadline) return true;
            if (!WaitReady(fd_, POLLIN, deadline)) return false;
        }
        return true;
    }

    bool SerialNumber(std::string& serial) override {
        std::optional<std::string> text = ReadSmallText(serialFile_, kSerialCap);
        if (!text) return false;
        text->resize(std::min(text->size(), kSerialMax));
        serial = std::move(*text);
        return true;
    }

    bool TurnedAway() const override { return turnedAway_; }

  private:
    // A writer that serves another client closes a new connection at once, before reading from
    // it: our first request then meets a closed socket, or is thrown away unread, which resets
    // the connection. A writer that read our request and went away just closes (end of file).
    void NoteReset() {
        if (!answered_) turnedAway_ = true;
    }

    Clock::time_point Deadline() const {
        return Clock::now() + std::chrono::milliseconds(timeoutMs_);
    }

    int fd_;
    int lockFd_;
    bool answered_ = false;    // a byte has arrived on this connection
    bool turnedAway_ = false;  // closed by the writer before it answered anything
    fs::path serialFile_;
    uint32_t timeoutMs_;
};

// A non-blocking connection to the socket at `path`; -1 when nobody accepts there, with errno
// telling why. Connecting does not wait: a writer whose backlog is full counts as one that cannot
// be opened.
int Connect(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    if (text.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    int rc;
    do {
        rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// A socket file that nobody serves any more: its daemon died without removing it. Anything else
// (a full backlog, a daemon busy with its client) is a live writer.
bool IsStale(const fs::path& socket) {
    const int fd = Connect(socket);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == ECONNREFUSED || errno == ENOENT || errno == ENOTSOCK;
}

// One program at a time on a writer: whoever opens it holds an exclusive lock on its description
// file until the link closes. The lock belongs to the open file, so it also keeps a second
// session of the same process out, and the kernel drops it when a holder dies.
enum class Claim { kHeld, kInUse, kFailed };
Claim ClaimWriter(const fs::path& description, int& lockFd) {
    lockFd = ::open(description.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (lockFd < 0) return Claim::kFailed;
    struct stat info {};
    if (::fstat(lockFd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(lockFd);
        lockFd = -1;
        return Claim::kFailed;
    }
    int rc;
    do {
        rc = ::flock(lockFd, LOCK_EX | LOCK_NB);
    } while (rc < 0 && errno == EINTR);
    if (rc == 0) return Claim::kHeld;
    const bool busy = errno == EWOULDBLOCK;
    ::close(lockFd);
    lockFd = -1;
    return busy ? Claim::kInUse : Claim::kFailed;
}

}  // namespace

fs::path WriterDirectory() {
    if (const char* dir = std::getenv("QEL_WRITER_DIR"); dir != nullptr && *dir != '\0') {
        return dir;
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime) {
        return fs::path(runtime) / "qel-writers";
    }
    return fs::path("/tmp") / ("qel-writers-" + std::to_string(::getuid()));
}

fs::path SocketDriver::Directory() const {
    return directory_ ? *directory_ : WriterDirectory();
}

std::vector<SocketDriver::Writer> SocketDriver::ListWriters(const fs::path& directory,
                                                            bool skipStale) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        const fs::path& file = it->path();
        if (file.extension() == ".sock" && file.has_stem()) names.push_back(file.stem());
    }
    std::sort(names.begin(), names.end());

    std::vector<Writer> writers;
    for (std::string& name : names) {
        std::optional<std::string> description =
            ReadSmallText(directory / (name + ".desc"), kDescriptionCap);
        if (!description || (skipStale && IsStale(directory / (name + ".sock")))) continue;
        std::string serial = ReadSmallText(directory / (name + ".serial"), kSerialCap).value_or("");
        serial.resize(std::min(serial.size(), kSerialMax));
        writers.push_back({std::move(name), std::move(*description), std::move(serial)});
    }
    return writers;
}

OpenResult SocketDriver::Open(const fs::path& directory, const Writer& writer) {
    const uint32_t timeoutMs = ReadTimeoutMs();
    OpenResult result;
    int lockFd = -1;
    switch (ClaimWriter(directory / (writer.name + ".desc"), lockFd)) {
        case Claim::kInUse:
            result.status = OpenStatus::kInUse;
            return result;
        case Claim::kFailed:
            result.status = OpenStatus::kFailed;
            return result;
        case Claim::kHeld:
            break;
    }
    const int fd = Connect(directory / (writer.name + ".sock"));
    if (fd < 0) {
        ::close(lockFd);
        result.status = OpenStatus::kFailed;
        return result;
    }
    result.port =
        std::make_unique<SocketPort>(fd, lockFd, directory / (writer.name + ".serial"), timeoutMs);
    result.status = OpenStatus::kOpened;
    return result;
}

std::vector<DeviceEntry> SocketDriver::Devices() {
    std::vector<DeviceEntry> devices;
    for (Writer& writer : ListWriters(Directory(), true)) {
        devices.push_back({DeviceKind::kVirtual, std::move(writer.name), std::move(writer.serial),
                           std::move(writer.description)});
    }
    return devices;
}

OpenResult SocketDriver::OpenByName(std::string_view name, const DescriptionFilter& accept) {
    const fs::path directory = Directory();
    for (const Writer& writer : ListWriters(directory, false)) {
        const bool named = writer.name == name || (!writer.serial.empty() && writer.serial == name);
        if (named && accept(writer.description)) return Open(directory, writer);
    }
    return {};
}

OpenResult SocketDriver::OpenFirst(std::string_view description) {
    const fs::path directory = Directory();
    OpenResult best;
    for (const Writer& writer : ListWriters(directory, false)) {
        if (writer.description != description) continue;
        best = Better(std::move(best), Open(directory, writer));
        if (best.status == OpenStatus::kOpened) break;
    }
    return best;
}

uint32_t SocketDriver::Count() {
    std::vector<Writer> writers = ListWriters(Directory(), false);
    std::lock_guard lock(mutex_);
    writers_ = std::move(writers);
    return uint32_t(writers_.size());
}

std::string SocketDriver::Description(uint32_t index) {
    std::lock_guard lock(mutex_);
    return index < writers_.size() ? writers_[index].description : std::string();
}

std::unique_ptr<UsbPort> SocketDriver::OpenByDescription(std::string_view description) {
    return OpenFirst(description).port;
}

}  // namespace qel::usb
