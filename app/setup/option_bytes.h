// The command options byte and the security byte of a setting image, and their inverse for
// restoring the check boxes when a stored setting is edited.
#pragma once

#include <cstdint>

#include "setup/setup_types.h"

namespace qel::setup {

// Bit 0 blank check before erase, bit 1 read verify after program, bit 2 security flag after
// program, bit 3 checksum after program; bits 4..7 stay 0.
uint8_t CommandOptionsByte(const CommandOptions& options);
CommandOptions CommandOptionsFromByte(uint8_t byte);

// A cleared bit (family 2: a cleared bit pair) requests a protection. Family 1 offers "Read
// disabled" and the boot-block flag only for some sub-kinds (the single writer knows one more);
// family 3 has no "Read disabled" and keeps bit 3 set. An unknown family requests nothing.
uint8_t SecurityByte(uint8_t deviceFamily, uint8_t subKind, WriterVariant variant,
                     const SecurityChecks& checks);

// The check boxes a security byte stands for: a box is checked when its bits are all 0.
SecurityChecks SecurityChecksFromByte(uint8_t deviceFamily, uint8_t byte);

}  // namespace qel::setup
