// Plain POSIX reading of the files the library loads: regular files only, whole reads.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace qel::files {

class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }

    int Get() const { return fd_; }
    int Release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset();

  private:
    int fd_ = -1;
};

struct OpenedFile {
    UniqueFd fd;
    struct stat info;
};

// Opens `path` for reading when it names a regular file; nullopt otherwise (missing, no access,
// directory, FIFO, device). The open does not block, so a FIFO cannot stall the caller.
std::optional<OpenedFile> OpenRegularFile(const char* path);

// Reads from `offset` until `out` is full or the file ends. Returns the number of bytes read,
// nullopt on a read error.
std::optional<size_t> ReadAt(int fd, std::span<uint8_t> out, uint64_t offset);

}  // namespace qel::files
