#include "files/large_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace qel::files {
namespace {

constexpr size_t kSmallPage = size_t(4) << 10;
constexpr size_t kHugePage = size_t(2) << 20;
// A last partial huge page shorter than this stays in small pages: zeroing most of a huge page
// would cost more than the few faults it saves.
constexpr size_t kSmallTailLimit = size_t(256) << 10;

size_t RoundUp(size_t value, size_t unit) {
    return (value + unit - 1) / unit * unit;
}
size_t RoundDown(size_t value, size_t unit) {
    return value / unit * unit;
}

// AddressSanitizer watches heap blocks, not mappings: sanitizer builds take the buffers from
// the heap so that any access past them is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUseCheckedHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUseCheckedHeap = true;
#else
constexpr bool kUseCheckedHeap = false;
#endif
#else
constexpr bool kUseCheckedHeap = false;
#endif

size_t HugeLength(size_t length) {
    return length % kHugePage >= kSmallTailLimit ? RoundUp(length, kHugePage)
                                                 : RoundDown(length, kHugePage);
}

}  // namespace

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mappedSize_(std::exchange(other.mappedSize_, 0)) {}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mappedSize_ = std::exchange(other.mappedSize_, 0);
    }
    return *this;
}

LargeBuffer LargeBuffer::Allocate(size_t size) {
    LargeBuffer buffer;
    if (size > SIZE_MAX - 2 * kHugePage) return buffer;
    if constexpr (kUseCheckedHeap) {
        buffer.data_ = static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : size, 1));
        buffer.size_ = buffer.data_ ? size : 0;
        return buffer;
    }
    const size_t hugeLength = HugeLength(RoundUp(size == 0 ? 1 : size, kSmallPage));
    const size_t length = std::max(RoundUp(size == 0 ? 1 : size, kSmallPage), hugeLength);
    // Over-map by one huge page and trim, so the block starts on a huge-page boundary.
    const size_t mapped = length + kHugePage;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return buffer;
    auto* start = static_cast<uint8_t*>(raw);
    auto* aligned = start + (RoundUp(reinterpret_cast<uintptr_t>(start), kHugePage) -
                             reinterpret_cast<uintptr_t>(start));
    if (aligned > start) munmap(start, size_t(aligned - start));
    if (start + mapped > aligned + length)
        munmap(aligned + length, size_t(start + mapped - (aligned + length)));
    // Only advice: without transparent huge pages the block is made of small pages.
    if (hugeLength > 0) madvise(aligned, hugeLength, MADV_HUGEPAGE);

    buffer.data_ = aligned;
    buffer.size_ = size;
    buffer.mappedSize_ = length;
    return buffer;
}

void LargeBuffer::Release() {
    if (data_ != nullptr && mappedSize_ == 0) std::free(data_);
    if (data_ != nullptr && mappedSize_ != 0) munmap(data_, mappedSize_);
    data_ = nullptr;
    size_ = 0;
    mappedSize_ = 0;
}

}  // namespace qel::files
