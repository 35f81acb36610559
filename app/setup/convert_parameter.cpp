/*
 * Converts one parameter into the writer's int32 form: raw values pass through, and the other
 * modes are encoded by EncodeWaitTime, with time values first divided by the clock in MHz outside
 * family 2 and optionally given a character time.
 */
#include "setup/convert_parameter.h"

#include <limits>

#include "setup/wait_time.h"

namespace qel::setup {

int32_t ConvertParameter(const ConversionContext& context, uint32_t clockHz, ConversionMode mode,
                         bool addCharacterTime, uint32_t value) {
    if (mode == ConversionMode::kRaw) return static_cast<int32_t>(value);

    float x = static_cast<float>(value);
    // kAbsolute skips this block, so its microseconds are encoded as given.
    if (mode == ConversionMode::kTime) {
        // Family 2 states its times in microseconds already; the others in clock cycles.
        if (context.deviceFamily != 2) {
            float clockMHz = static_cast<float>(clockHz) / 1000000.0f;
            if (clockMHz > 0.0f) {
                // For example, 800 cycles at 8,000,000 Hz give 800 / 8.0 = 100 microseconds.
                x /= clockMHz;
            } else if (x > 0.0f) {
                // With a zero clock a positive count becomes infinity, and a zero count stays 0.
                x = std::numeric_limits<float>::infinity();
            }
        }
        if (addCharacterTime) {
            x += static_cast<float>(CharacterTime(context.deviceFamily, context.baudRate));
        }
    }
    return EncodeWaitTime(x).ToInt32();
}

}  // namespace qel::setup
