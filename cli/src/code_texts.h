// Texts of the writer's result codes, from the one table the library uses too. Failure records
// carry their text already; these give the text of codes the command line finds itself: the
// per-socket target statuses of every failing socket and the writer status left in the session
// after requests whose records do not carry it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "language.h"

namespace qelcli {

// Writer status byte (1 = normal). Code 32 names the product. Unknown codes give "".
std::string WriterErrorText(uint32_t code, Language language, std::string_view product);

// Target status code of a socket (6 = ACK). Unknown codes give "".
std::string TargetStatusText(uint32_t code, Language language);

// Texts end in blanks as the writer words them; shown text is trimmed.
std::string Trimmed(std::string_view text);

}  // namespace qelcli
