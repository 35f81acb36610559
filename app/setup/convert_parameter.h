// Conversion of one device parameter for the chosen clock: cycle counts become waiting times in
// the writer's encoding.
#pragma once

#include <cstdint>

namespace qel::setup {

enum class ConversionMode : uint8_t {
    kRaw = 0,       // the value unchanged
    kTime = 1,      // cycles at the clock (microseconds for family 2), encoded as a time
    kAbsolute = 2,  // microseconds, encoded as a time
};

// What a conversion needs besides the clock: the device family decides whether values are cycles
// and which character-time table applies; the baud rate picks the character time.
struct ConversionContext {
    uint8_t deviceFamily = 0;
    int32_t baudRate = 0;
};

// Returns the converted value as the int32 the setting image stores. The clock must not be 0 for
// a time conversion outside family 2 (the builder refuses such a set-up first); a zero clock
// here gives the longest time rather than undefined arithmetic.
int32_t ConvertParameter(const ConversionContext& context, uint32_t clockHz, ConversionMode mode,
                         bool addCharacterTime, uint32_t value);

}  // namespace qel::setup
