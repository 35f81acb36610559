#include "result_log.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "json_fields.h"

namespace qelcli {
namespace {

std::string Hex32(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

std::string UtcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[40];
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + n, sizeof text - n, ".%03dZ", int(millis));
    return text;
}

}  // namespace

std::variant<std::unique_ptr<ResultLog>, std::string> ResultLog::Open(const std::string& path) {
    const std::string notRegular = std::string(std::strerror(EINVAL)) + " (not a regular file)";
    // O_NONBLOCK: opening a FIFO for writing would otherwise wait for a reader, for ever.
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd < 0) return errno == ENXIO ? notRegular : std::string(std::strerror(errno));
    // A folder, a FIFO or a device is not a log: appending lines there would lose them.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return notRegular;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const std::string error = std::strerror(errno);
        ::close(fd);
        return error;
    }
    return std::unique_ptr<ResultLog>(new ResultLog(fd, path));
}

ResultLog::~ResultLog() {
    ::close(fd_);
}

std::string ResultLog::LineOf(const LogEntry& entry, const std::string& time) {
    JsonObject line;
    line.Add("time", time).Add("writer", entry.writer).Add("socket", entry.socket);
    line.Add("command", entry.command).Add("result", entry.ok ? "OK" : "NG");
    line.Add("code", entry.code);
    if (entry.imageCrc)
        line.Add("image_crc", Hex32(*entry.imageCrc));
    else
        line.AddNull("image_crc");
    line.Add("setting", entry.setting);
    if (entry.serial) line.Add("serial", *entry.serial);
    if (entry.file) line.Add("file", *entry.file);
    return line.Text();
}

bool ResultLog::Append(const LogEntry& entry) {
    const std::string text = LineOf(entry, UtcNow()) + "\n";
    std::lock_guard lock(mutex_);
    ssize_t written;
    do {
        written = ::write(fd_, text.data(), text.size());
    } while (written < 0 && errno == EINTR);
    if (written == ssize_t(text.size())) return true;
    // A short write (a full disk) leaves part of a line: it is not retried, as the rest would
    // land after another writer's line.
    error_ = written < 0 ? std::strerror(errno) : std::strerror(ENOSPC);
    return false;
}

std::string ResultLog::LastError() const {
    std::lock_guard lock(mutex_);
    return error_;
}

}  // namespace qelcli
