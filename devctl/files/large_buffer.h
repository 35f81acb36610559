// Zero-filled memory for the multi-megabyte buffers of a load, taken straight from the kernel
// in huge-page-aligned blocks: a load then costs a handful of page faults instead of thousands.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qel::files {

class LargeBuffer {
  public:
    LargeBuffer() = default;
    LargeBuffer(LargeBuffer&& other) noexcept;
    LargeBuffer& operator=(LargeBuffer&& other) noexcept;
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;
    ~LargeBuffer() { Release(); }

    // Zero-filled `size` bytes (at least one byte is mapped); an empty buffer when the memory
    // cannot be had.
    static LargeBuffer Allocate(size_t size);

    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    explicit operator bool() const { return data_ != nullptr; }

  private:
    void Release();

    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t mappedSize_ = 0;
};

}  // namespace qel::files
