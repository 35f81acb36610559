/*
 * Derives the values the sample table leaves implicit: block table positions, parameter entries
 * and data block contents.
 */
#include <algorithm>

#include "make-samples/sample_model.h"

namespace samples {

uint16_t FirstBlockIndex(const SampleSpec& sample, const DeviceSpec& device) {
    uint16_t first = 0;
    for (const DeviceSpec& d : sample.devices) {
        // Compared by address, so device must be an element of sample.devices itself; for QF1-060A
        // this gives 16 + 32 = 48.
        if (&d == &device) break;
        first = uint16_t(first + d.blockCount);
    }
    return first;
}

uint32_t ParameterValue(const ParameterSetSpec& set, size_t entry) {
    auto it = std::find_if(set.entries.begin(), set.entries.end(),
                           [entry](const auto& e) { return e.first == entry; });
    if (it != set.entries.end()) return it->second;
    // Past entry 91 nothing is carried into a setting.
    return entry <= 91 ? uint32_t(100 + 25 * entry) : 0;
}

uint8_t DataBlockByte(const DataBlockSpec& block, size_t i) {
    return uint8_t(block.seed + 13 * i);
}

}  // namespace samples
