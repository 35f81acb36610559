// Kernel-backed buffers of a load: zero-filled, writable over their whole size, freed once.
#include "files/large_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace qel::files {
namespace {

TEST(LargeBuffer, HoldsZeroFilledWritableBytesOfEverySize) {
    constexpr size_t kMiB = size_t(1) << 20;
    // The sizes straddle one 4096-byte page and 2 MiB, plus zero; each must report exactly the
    // size requested, not a rounded one.
    for (size_t size : {size_t(0), size_t(1), size_t(4095), size_t(4096), 2 * kMiB - 1, 2 * kMiB,
                        2 * kMiB + 4096, 2 * kMiB + 300 * 1024, 8 * kMiB + 4096}) {
        SCOPED_TRACE(size);
        LargeBuffer buffer = LargeBuffer::Allocate(size);
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer.size(), size);
        EXPECT_TRUE(
            std::all_of(buffer.data(), buffer.data() + size, [](uint8_t b) { return b == 0; }));
        std::fill_n(buffer.data(), size, 0xA5);
        // Writing the last byte shows the whole requested length is usable; a zero-sized buffer
        // has no byte to check.
        EXPECT_TRUE(size == 0 || buffer.data()[size - 1] == 0xA5);
    }
}

TEST(LargeBuffer, MovesOwnershipAndRefusesImpossibleSizes) {
    LargeBuffer first = LargeBuffer::Allocate(100);
    uint8_t* data = first.data();
    LargeBuffer second = std::move(first);
    // A moved-from buffer tests false, and the moved-to one keeps the same pointer.
    EXPECT_FALSE(first);
    EXPECT_EQ(second.data(), data);
    second = LargeBuffer::Allocate(10);
    EXPECT_NE(second.data(), nullptr);
    // Sizes at and just below SIZE_MAX have to produce a buffer that tests false.
    EXPECT_FALSE(LargeBuffer::Allocate(SIZE_MAX));
    EXPECT_FALSE(LargeBuffer::Allocate(SIZE_MAX - 4096));
}

}  // namespace
}  // namespace qel::files
