#include "sim/socket_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "file_io.h"

namespace sim {
namespace {

namespace fs = std::filesystem;

constexpr size_t kSerialLength = 16;

Error SocketError(const std::string& what) {
    return Error{ErrorCode::SocketFailed, what + ": " + std::strerror(errno)};
}

std::optional<sockaddr_un> Address(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.native().size() >= sizeof(address.sun_path)) return std::nullopt;
    std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
    return address;
}

bool SomeoneListens(const sockaddr_un& address) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

std::vector<uint8_t> Text(std::string text) {
    text.push_back('\n');
    return {text.begin(), text.end()};
}

// Waits until `fd` is ready for `events` or `stopFd` is readable; false on stop or failure.
bool WaitFor(int fd, short events, int stopFd) {
    std::array<pollfd, 2> fds{pollfd{fd, events, 0}, pollfd{stopFd, POLLIN, 0}};
    while (true) {
        int n = ::poll(fds.data(), fds.size(), -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || fds[1].revents != 0) return false;
        if (fds[0].revents != 0) return true;
    }
}

// Refuses every client waiting on `listenFd`: accepted and closed at once, so that it sees the
// connection end instead of waiting for answers that would never come.
void RefuseWaiting(int listenFd) {
    while (true) {
        int other = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (other < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // none left (the listening socket is non-blocking)
        }
        ::close(other);
    }
}

// As WaitFor on the client, refusing further clients meanwhile.
bool WaitForClient(int client, int listenFd, int stopFd) {
    std::array<pollfd, 3> fds{pollfd{client, POLLIN, 0}, pollfd{stopFd, POLLIN, 0},
                              pollfd{listenFd, POLLIN, 0}};
    while (true) {
        int n = ::poll(fds.data(), fds.size(), -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || fds[1].revents != 0) return false;
        // The client first: one that has just gone away makes room for the next one waiting.
        if (fds[0].revents != 0) return true;
        if (fds[2].revents != 0) RefuseWaiting(listenFd);
    }
}

bool SendAll(int fd, std::span<const uint8_t> bytes, int stopFd) {
    while (!bytes.empty()) {
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            bytes = bytes.subspan(size_t(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (!WaitFor(fd, POLLOUT, stopFd)) return false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

fs::path WriterDirectory() {
    if (const char* dir = std::getenv("QEL_WRITER_DIR"); dir && *dir) return dir;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        return fs::path(runtime) / "qel-writers";
    }
    return fs::path("/tmp") / ("qel-writers-" + std::to_string(::getuid()));
}

Result<std::unique_ptr<VirtualWriter>> VirtualWriter::Open(const fs::path& directory,
                                                           const VirtualWriterIdentity& identity) {
    if (identity.name.empty() || identity.name.find('/') != std::string::npos) {
        return Error{ErrorCode::BadOption, "a writer name is a plain file name"};
    }
    if (identity.serial.size() > kSerialLength) {
        return Error{ErrorCode::BadOption, "a serial number has at most 16 characters"};
    }
    std::error_code ec;
    fs::create_directories(directory, ec);
    if (ec) {
        return Error{ErrorCode::WriteFailed,
                     "cannot create writer directory " + directory.string() + ": " + ec.message()};
    }
    std::unique_ptr<VirtualWriter> server(new VirtualWriter());
    server->socketPath_ = directory / (identity.name + ".sock");
    auto address = Address(server->socketPath_);
    if (!address)
        return Error{ErrorCode::BadOption, "socket path too long: " + server->socketPath_.string()};
    if (fs::exists(server->socketPath_)) {
        if (SomeoneListens(*address)) {
            server->socketPath_.clear();  // not ours to remove
            return Error{ErrorCode::SocketFailed,
                         "a writer named " + identity.name + " is already running"};
        }
        fs::remove(server->socketPath_, ec);
    }
    server->descPath_ = directory / (identity.name + ".desc");
    server->serialPath_ = directory / (identity.name + ".serial");
    // The description comes first: a socket without it is not a writer to the library.
    if (auto error = WriteFileAtomically(server->descPath_, Text(identity.description)))
        return *error;
    if (auto error = WriteFileAtomically(server->serialPath_, Text(identity.serial))) return *error;

    // Bound and listening under a name the library does not list, then renamed into place: a
    // client that sees the socket file can connect at once (between bind and listen it would be
    // refused and take the writer for a dead one).
    fs::path binding = server->socketPath_;
    binding += ".binding";
    auto bindingAddress = Address(binding);
    if (!bindingAddress)
        return Error{ErrorCode::BadOption, "socket path too long: " + binding.string()};
    fs::remove(binding, ec);
    server->listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (server->listenFd_ < 0) return SocketError("socket");
    if (::bind(server->listenFd_, reinterpret_cast<const sockaddr*>(&*bindingAddress),
               sizeof *bindingAddress) != 0) {
        return SocketError("bind " + binding.string());
    }
    if (::listen(server->listenFd_, 4) != 0) {
        const Error error = SocketError("listen");
        fs::remove(binding, ec);
        return error;
    }
    if (::rename(binding.c_str(), server->socketPath_.c_str()) != 0) {
        const Error error = SocketError("rename " + binding.string());
        fs::remove(binding, ec);
        return error;
    }
    return server;
}

VirtualWriter::~VirtualWriter() {
    if (listenFd_ >= 0) ::close(listenFd_);
    std::error_code ec;
    for (const auto& path : {socketPath_, descPath_, serialPath_}) {
        if (!path.empty()) fs::remove(path, ec);
    }
}

Status VirtualWriter::Serve(Writer& writer, int stopFd) {
    while (WaitFor(listenFd_, POLLIN, stopFd)) {
        int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) continue;
            return SocketError("accept");
        }
        writer.Reconnect();
        bool stop = !ServeClient(writer, client, stopFd);
        ::close(client);
        if (stop) break;
    }
    return std::nullopt;
}

// False when asked to stop; true when the client went away (or the link dropped).
bool VirtualWriter::ServeClient(Writer& writer, int client, int stopFd) {
    std::array<uint8_t, 4096> buffer{};
    std::vector<uint8_t> answer(64 * 1024);
    while (true) {
        if (!WaitForClient(client, listenFd_, stopFd)) {
            // Either a stop request or a broken client; a stop leaves stopFd readable.
            pollfd stop{stopFd, POLLIN, 0};
            return ::poll(&stop, 1, 0) <= 0;
        }
        ssize_t n = ::recv(client, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return true;
        writer.FromHost(std::span(buffer.data(), size_t(n)));
        while (size_t got = writer.ToHost(answer, std::chrono::milliseconds(0))) {
            if (!SendAll(client, std::span(answer.data(), got), stopFd)) return true;
        }
        if (writer.Dropped()) return true;
    }
}

}  // namespace sim
