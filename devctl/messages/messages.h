// The result-code texts as the library uses them: the shared tables, with code 32 naming the
// product of the variant this library is built for. The record texts follow the session's
// EnglishMessages flag.
#pragma once

#include <cstdint>

#include "devctl/variant.h"
#include "result_texts.h"

namespace qel::messages {

inline const char* WriterErrorText(uint32_t code, bool english) {
    return WriterErrorText(code, english, kTraits.productName);
}
inline const char* ResultText(uint32_t code, bool english) {
    return ResultText(code, english, kTraits.productName);
}

}  // namespace qel::messages
