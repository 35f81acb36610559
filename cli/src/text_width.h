// Column alignment for texts that mix ASCII and Japanese: a wide character takes two columns.
#pragma once

#include <string>
#include <string_view>

namespace qelcli {

// Columns the UTF-8 text takes on a terminal (East Asian wide characters count two).
size_t DisplayWidth(std::string_view text);

// The text followed by blanks up to `width` columns (at least one blank when it is wider).
std::string PadRight(std::string_view text, size_t width);

}  // namespace qelcli
