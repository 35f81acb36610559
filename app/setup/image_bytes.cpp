/*
 * Implements ImageReader's text read as a bounded field cut at its first zero byte.
 */
#include "setup/image_bytes.h"

#include <algorithm>

namespace qel::setup {

std::optional<std::string> ImageReader::text(size_t offset, size_t fieldSize) const {
    auto field = bytes(offset, fieldSize);
    if (!field) return std::nullopt;
    // Without a zero byte, find returns the field's end, so the whole field becomes the text.
    auto end = std::find(field->begin(), field->end(), uint8_t{0});
    return std::string(field->begin(), end);
}

}  // namespace qel::setup
