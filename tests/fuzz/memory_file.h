// A file that lives only in memory, for the targets that read files by name: writing a real
// file per input would make the disk the bottleneck of the fuzzer.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qelfuzz {

class MemoryFile {
  public:
    explicit MemoryFile(std::span<const uint8_t> content);
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool ok() const { return fd_ >= 0; }
    // A path that opens the file (through /proc/self/fd).
    const char* path() const { return path_.c_str(); }

  private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace qelfuzz
