// The set-up panel's texts: the front-end layer's panel and stored-image values put into the
// window's fields.
#pragma once

#include <devctl/qel.h>

#include <cstdint>
#include <string>

#include "language.h"
#include "shell_view.h"

namespace qelshell {

// Every text of the set-up and HEX File groups from the session's fields. The single writer's
// first row is the supply voltage of the default setting instead of its slot number.
PanelTexts PanelFrom(const SessionBlock& session, Language language, bool gang);
// The supply-voltage byte of a single writer's setting as the set-up dialog names it.
std::string SupplyVoltageText(uint8_t code);

}  // namespace qelshell
