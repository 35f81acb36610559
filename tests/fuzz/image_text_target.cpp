// Fuzz target: an image file's text through the parser into the 8 MiB image, then the range,
// checksum and firmware-marker figures the loader reports.
#include <atomic>
#include <memory>
#include <string>

#include "files/image_parser.h"
#include "files/image_summary.h"
#include "targets.h"

namespace qelfuzz {

std::string ImageText(Input input) {
    // One image for every input: filling 8 MiB per input would cost more than the parse. What a
    // previous input left in it only changes checksum values, never a bound.
    static const std::unique_ptr<uint8_t[]> image(new uint8_t[qel::files::kImageBufferSize]());
    const std::span<uint8_t> buffer(image.get(), qel::files::kImageBufferSize);
    const std::atomic<bool> stop{false};

    const qel::files::ParseResult parsed = qel::files::ParseImageText(input, buffer, stop);
    if (parsed.stopped) return "the parse stopped without a stop request";
    if (parsed.error != QelOK) return {};
    if (parsed.lowAddress > parsed.highAddress) return "low address above high address";
    if (parsed.highAddress >= qel::files::kAddressSpace) return "data beyond the address space";

    const uint32_t size = qel::files::ImageSizeCovering(parsed.highAddress);
    if (size <= parsed.highAddress || size % QelIMAGE_BLOCK != 0) return "image size misses data";
    (void)qel::files::ImageChecksum(buffer, parsed.lowAddress, parsed.highAddress);
    for (uint32_t markerMode = 0; markerMode <= 3; ++markerMode)
        (void)qel::files::FirmwareMarkerMatches(buffer, parsed.lowAddress, markerMode);
    return {};
}

}  // namespace qelfuzz
