// The language of message boxes, file filters and toolbar labels, fixed for the run.
#pragma once

namespace qelshell {

enum class Language { English, Japanese };

// One text in both languages, picked by the run's language.
struct Bilingual {
    const char* english;
    const char* japanese;
    const char* In(Language language) const {
        return language == Language::Japanese ? japanese : english;
    }
};

}  // namespace qelshell
