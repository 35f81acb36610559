// The language of message boxes, file filters and toolbar labels, fixed for the run.
#pragma once

namespace qelshell {

enum class Language { English, Japanese };

// Japanese exactly when the system locale's country is Japan (a Japanese-language locale of
// another country stays English). Qt takes the locale from LC_ALL / LC_MESSAGES / LANG.
Language SystemLanguage();

// One text in both languages, picked by the run's language.
struct Bilingual {
    const char* english;
    const char* japanese;
    const char* In(Language language) const {
        return language == Language::Japanese ? japanese : english;
    }
};

}  // namespace qelshell
