// Texts for a person's terminal: what the writer sends is shown, never obeyed.
#pragma once

#include <string>
#include <string_view>

namespace qelcli {

// The text with every byte that is not well-formed UTF-8, and every control character other than
// line feed and tab (escape sequences, bell, carriage return, C1 controls), replaced by U+FFFD.
std::string PrintableText(std::string_view text);

}  // namespace qelcli
