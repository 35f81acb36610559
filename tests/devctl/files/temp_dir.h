// A scratch directory for file-reading tests, removed with everything in it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qel::test {

// Each instance owns one uniquely named directory under the system temp path; copying is deleted
// so that only one destructor removes it.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qel-files-XXXXXX");
        // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable buffer of the
        // string, and the finished name is taken from that same buffer.
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string Write(std::string_view name, std::string_view content) const {
        const auto file = path_ / name;
        // Binary mode writes the bytes unchanged, with no newline translation.
        std::ofstream out(file, std::ios::binary);
        out.write(content.data(), std::streamsize(content.size()));
        return file;
    }
    std::string PathOf(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

}  // namespace qel::test
