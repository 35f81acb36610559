// The writer's encoding of a waiting time, and the time one character takes on the UART.
#pragma once

#include <cstdint>

namespace qel::setup {

// class + 256 x prescaler + 65536 x count when read as a little-endian int32. The tick per
// count: (2,4) 1 us, (2,5) 2 us, (2,6) 4 us, (2,7) 8 us, (3,6) 16 us, (3,7) 32 us, (16,0) 250 ms.
struct WaitCode {
    uint8_t timeClass = 2;
    uint8_t prescaler = 4;
    uint16_t count = 0;

    int32_t ToInt32() const {
        return static_cast<int32_t>(uint32_t(timeClass) | uint32_t(prescaler) << 8 |
                                    uint32_t(count) << 16);
    }
    friend bool operator==(const WaitCode&, const WaitCode&) = default;
};

// Encodes a time in microseconds with the finest tick whose count still fits 16 bits. A time at
// the exact top of a range takes the next range, so the count never wraps to 0. Times beyond the
// longest count saturate at 0xFFFE ticks of 250 ms; a negative time or NaN encodes as 0.
WaitCode EncodeWaitTime(float microseconds);

// Whole microseconds one character takes at this baud rate, for the device family's framing;
// 0 for a rate the table does not list.
uint32_t CharacterTime(uint8_t deviceFamily, int32_t baudRate);

}  // namespace qel::setup
