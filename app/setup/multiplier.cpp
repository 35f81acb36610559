#include <charconv>
#include <cstdio>

#include "setup/setup_record.h"

namespace qel::setup {

float MultiplierFromCode(uint8_t code) {
    // Read as text so that the value is exactly the decimal number an operator sees.
    char text[8];
    int length = std::snprintf(text, sizeof text, "%d.%d", code >> 4, code & 0x0F);
    float value = 0.0f;
    std::from_chars(text, text + length, value);
    return value;
}

}  // namespace qel::setup
