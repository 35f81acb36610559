/*
 * Encodes a waiting time by scanning ranges from the finest tick upward. Times beyond the last
 * range use a 250 ms tick. It also looks up one character's UART time by device family and baud
 * rate in a fixed table.
 */
#include "setup/wait_time.h"

#include <algorithm>
#include <iterator>

namespace qel::setup {
namespace {

struct WaitRange {
    float below;  // exclusive upper bound in microseconds
    uint8_t timeClass;
    uint8_t prescaler;
    float tickMicroseconds;
};

// Each bound is 65536 times its tick (for example 2 x 65536 = 131072), and the bounds rise. The
// first bound above the time therefore gives the finest tick whose count fits 16 bits.
constexpr WaitRange kWaitRanges[] = {
    {65536.0f, 2, 4, 1.0f},  {131072.0f, 2, 5, 2.0f},   {262144.0f, 2, 6, 4.0f},
    {524288.0f, 2, 7, 8.0f}, {1048576.0f, 3, 6, 16.0f}, {2097152.0f, 3, 7, 32.0f},
};

constexpr uint8_t kLongClass = 16;
constexpr float kLongTickMicroseconds = 250000.0f;
constexpr uint16_t kLongestCount = 0xFFFE;  // 0xFFFF is not a valid long count

struct CharacterTimeRow {
    bool family2;  // false: families 1 and 3
    int32_t baud;
    uint32_t microseconds;
};

// 19200 Bd is 537 us, not the 573 the other rates suggest: 537 is what the writer expects.
constexpr CharacterTimeRow kCharacterTimes[] = {
    {true, 86400, 139},  {true, 115200, 104}, {false, 9600, 1146},
    {false, 19200, 537}, {false, 31250, 352}, {false, 38400, 286},
    {false, 76800, 143}, {false, 115200, 95}, {false, 153600, 72},
};

}  // namespace

WaitCode EncodeWaitTime(float microseconds) {
    // The negated test also catches NaN, which every comparison fails, as well as 0 and negative
    // times.
    if (!(microseconds > 0.0f)) return WaitCode{2, 4, 0};
    for (const WaitRange& range : kWaitRanges) {
        if (microseconds < range.below) {
            // Below the bound the quotient is below 65536.
            auto count = static_cast<uint16_t>(microseconds / range.tickMicroseconds);
            return WaitCode{range.timeClass, range.prescaler, count};
        }
    }
    // Only times of 2097152 us or more reach this point. For example, 4000000 us / 250000 gives a
    // count of 16.
    float ticks = microseconds / kLongTickMicroseconds;
    uint16_t count = ticks >= float(kLongestCount) ? kLongestCount : static_cast<uint16_t>(ticks);
    return WaitCode{kLongClass, 0, count};
}

uint32_t CharacterTime(uint8_t deviceFamily, int32_t baudRate) {
    // Other families return 0 before the lookup. Families 1 and 3 share the rows marked false.
    if (deviceFamily != 1 && deviceFamily != 2 && deviceFamily != 3) return 0;
    const bool family2 = deviceFamily == 2;
    auto row = std::find_if(
        std::begin(kCharacterTimes), std::end(kCharacterTimes),
        [&](const CharacterTimeRow& r) { return r.family2 == family2 && r.baud == baudRate; });
    return row != std::end(kCharacterTimes) ? row->microseconds : 0;
}

}  // namespace qel::setup
