/*
 * Pulls the fields the writer acts on out of a setting image at fixed offsets. Wherever the image
 * is too short, a number reads as zero and text as empty.
 */
#include "setting_view.h"

#include <algorithm>

#include "sim/bytes.h"

namespace sim {
namespace {

uint8_t ByteAt(std::span<const uint8_t> image, size_t offset) {
    return offset < image.size() ? image[offset] : 0;
}

// Text ends at the first zero byte, after size bytes, or at the image's end, whichever comes
// first.
std::string TextAt(std::span<const uint8_t> image, size_t offset, size_t size) {
    std::string text;
    for (size_t i = offset; i < offset + size && i < image.size() && image[i] != 0; ++i) {
        text.push_back(char(image[i]));
    }
    return text;
}

}  // namespace

SettingFacts ReadSetting(std::span<const uint8_t> image) {
    SettingFacts facts;
    facts.rangeStart = Le32At(image, 208).value_or(0);
    facts.rangeEnd = Le32At(image, 212).value_or(0);
    facts.family = ByteAt(image, 80);
    facts.signatureLength = ByteAt(image, 82) == 3 ? 27 : 17;
    facts.commandOptions = ByteAt(image, 99);
    facts.securityByte = ByteAt(image, 100);
    facts.operationMode = ByteAt(image, 200);
    for (size_t i = 0; i < facts.prmNumber.size(); ++i) facts.prmNumber[i] = ByteAt(image, 6 + i);
    for (size_t i = 0; i < facts.deviceId.size(); ++i) facts.deviceId[i] = ByteAt(image, 160 + i);
    facts.name = TextAt(image, 48, 32);
    facts.prmName = TextAt(image, 16, 32);
    return facts;
}

bool RangeUsable(const SettingFacts& setting) {
    // Both ends are inclusive, so S=0, E=0 is a one-byte range.
    return setting.rangeEnd >= setting.rangeStart && setting.rangeEnd < kMaxImageSize;
}

}  // namespace sim
