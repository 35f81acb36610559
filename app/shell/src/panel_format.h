// The set-up panel's texts, formatted from the session's setting image and parameter image.
#pragma once

#include <devctl/qel.h>

#include <cstdint>
#include <span>
#include <string>

#include "language.h"
#include "shell_view.h"

namespace qelshell {

// Decimal with a comma between thousands: 1234567 -> "1,234,567".
std::string WithThousands(uint32_t value);
// "YYYYMMDDhhmmss" -> "YYYY/MM/DD hh:mm:ss" (Japanese) or "DD/MM/YYYY hh:mm:ss" (English);
// empty for an empty field, and for a field that is not 14 digits (a writer's bytes are
// untrusted: shown garbled they would read as a real date).
std::string StampText(std::span<const char, 14> stamp, Language language);

// Every text of the set-up and HEX File groups from the session's fields. The single writer's
// first row is the supply voltage of the default setting instead of its slot number.
PanelTexts PanelFrom(const SessionBlock& session, Language language, bool gang);
// The supply-voltage byte of a single writer's setting as the set-up dialog names it.
std::string SupplyVoltageText(uint8_t code);

}  // namespace qelshell
