// The attached writers as the library lists them, for both front ends: the list is asked for
// twice (count, then entries) and writers may come and go in between, so it is asked again
// until it fits.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "devctl/qel.h"

namespace qel::commands {

std::vector<QelWriterInfo> ListWriterInfos();

// A fixed-size text field of QelWriterInfo, up to its first zero.
template <size_t N>
std::string WriterField(const char (&field)[N]) {
    size_t length = 0;
    while (length < N && field[length] != '\0') ++length;
    return std::string(field, length);
}

}  // namespace qel::commands
