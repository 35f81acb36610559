// The engine's text tables: one row per text id, the text in both languages.
#pragma once

#include <cstddef>

#include "language.h"

namespace qelshell {

template <typename Id>
struct TextRow {
    Id id;
    Bilingual text;
};

// The text of `id` in `language`; "" when the table has no row for it.
template <typename Id, size_t N>
const char* TextIn(const TextRow<Id> (&rows)[N], Id id, Language language) {
    for (const TextRow<Id>& row : rows) {
        if (row.id == id) return row.text.In(language);
    }
    return "";
}

}  // namespace qelshell
