/*
 * Chooses the display language from the locale variables, or from an explicit "en" or "ja" option.
 */
#include "language.h"

#include <cstdlib>

namespace qelcli {

Language LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    // The first variable that is set and non-empty decides: LC_ALL="C" with LANG="ja_JP.UTF-8"
    // gives English.
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (value == nullptr || *value == '\0') continue;
        return std::string_view(value).starts_with("ja") ? Language::kJapanese : Language::kEnglish;
    }
    return Language::kEnglish;
}

Language LanguageFromEnvironment() {
    return LanguageFromLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                              std::getenv("LANG"));
}

std::optional<Language> ParseLanguage(std::string_view text) {
    // Only the exact lowercase codes match, so "EN" gives nullopt.
    if (text == "en") return Language::kEnglish;
    if (text == "ja") return Language::kJapanese;
    return std::nullopt;
}

}  // namespace qelcli
