// What the operator is told about an image file the loader refused: the loader's code says what
// kind of fault, the fault record where it is and, for a malformed text, what exactly.
#pragma once

#include <string>

#include "devctl/qel.h"
#include "language.h"

namespace qelcli {

// `codeText` is the text of the loader's code; it stands when the fault says nothing more, with
// the line added when there is one.
std::string DescribeLoadFault(const std::string& codeText, const HexLoadFault& fault,
                              Language language);

}  // namespace qelcli
