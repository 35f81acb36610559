#include "files/image_summary.h"

#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "devctl/variant.h"

namespace qel::files {
namespace {

struct FirmwareMarker {
    uint32_t markerMode;
    std::string_view text;
    bool gangOnly;
};

constexpr FirmwareMarker kFirmwareMarkers[] = {
    {1, "apply", false},
    {2, "applygang", true},
};

constexpr uint32_t kMarkerOffset = 0x70;
constexpr size_t kMarkerField = 10;

const FirmwareMarker* MarkerOf(uint32_t markerMode) {
    for (const FirmwareMarker& marker : kFirmwareMarkers)
        if (marker.markerMode == markerMode && (kGang || !marker.gangOnly)) return &marker;
    return nullptr;
}

// Sums sixteen bytes a step in vector registers where there are any, else eight bytes at a time
// into four 16-bit lanes, folded before any lane can overflow.
uint16_t ByteSum16(std::span<const uint8_t> bytes) {
    constexpr uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;
    constexpr size_t kWordsPerFold = 128;  // 128 * 2 * 255 < 65536
    uint32_t sum = 0;
    size_t i = 0;
#if defined(__SSE2__)
    // Two 64-bit lanes of sums: 8 MiB of 0xFF stays far below their limit.
    __m128i sums = _mm_setzero_si128();
    for (; i + 16 <= bytes.size(); i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
        sums = _mm_add_epi64(sums, _mm_sad_epu8(block, _mm_setzero_si128()));
    }
    sum += uint32_t(_mm_cvtsi128_si32(sums)) + uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
#endif
    while (i + 8 <= bytes.size()) {
        uint64_t lanes = 0;
        for (size_t words = 0; words < kWordsPerFold && i + 8 <= bytes.size(); ++words, i += 8) {
            uint64_t word;
            std::memcpy(&word, bytes.data() + i, sizeof word);
            lanes += (word & kEvenBytes) + ((word >> 8) & kEvenBytes);
        }
        for (int lane = 0; lane < 4; ++lane) sum += uint32_t(lanes >> (16 * lane)) & 0xFFFF;
    }
    for (; i < bytes.size(); ++i) sum += bytes[i];
    return uint16_t(sum);
}

}  // namespace

uint16_t ImageChecksum(std::span<const uint8_t> image, uint32_t low, uint32_t high) {
    return uint16_t(0u - ByteSum16(image.subspan(low, size_t(high) - low + 1)));
}

bool FirmwareMarkerMatches(std::span<const uint8_t> image, uint32_t low, uint32_t markerMode) {
    const FirmwareMarker* marker = MarkerOf(markerMode);
    if (marker == nullptr) return true;
    const size_t at = size_t(low) + kMarkerOffset;
    if (at + kMarkerField > image.size()) return false;
    const auto field = image.subspan(at, kMarkerField);
    // Compared as a NUL-terminated text: the marker, then a NUL within the field.
    return std::memcmp(field.data(), marker->text.data(), marker->text.size()) == 0 &&
           field[marker->text.size()] == 0;
}

}  // namespace qel::files
