// The line's results log (--log FILE): one JSON line per target result, appended to a file that
// outlives the program. Every line goes out in a single write() on a descriptor opened with
// O_APPEND, so a crash loses at most the line being written and several programs can share one
// log without tearing each other's lines.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace qelcli {

struct LogEntry {
    std::string writer;  // the writer's serial number
    unsigned socket = 0;
    std::string command;
    bool ok = false;
    uint32_t code = 0;  // target status code (0: none)
    std::optional<uint32_t> imageCrc;
    std::string setting;                // the default setting file's name ("" when none)
    std::optional<std::string> serial;  // the serial number written into the target
    std::optional<std::string> file;    // the file a read-back target went to
};

class ResultLog {
  public:
    // The log, or the reason it cannot be opened (for the operator, without the path).
    static std::variant<std::unique_ptr<ResultLog>, std::string> Open(const std::string& path);
    ~ResultLog();
    ResultLog(const ResultLog&) = delete;
    ResultLog& operator=(const ResultLog&) = delete;

    // Safe from several threads. False when the line could not be written whole; the reason is
    // then in LastError().
    bool Append(const LogEntry& entry);
    std::string LastError() const;
    const std::string& Path() const { return path_; }

    // One log line (without its newline), stamped with `time` (UTC, ISO 8601).
    static std::string LineOf(const LogEntry& entry, const std::string& time);

  private:
    ResultLog(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    std::string path_;
    mutable std::mutex mutex_;
    std::string error_;
};

}  // namespace qelcli
