// The language of every text the command line shows, and the library's record texts with it.
#pragma once

#include <optional>
#include <string_view>

namespace qelcli {

enum class Language { kEnglish, kJapanese };

// Japanese when the locale of messages names Japanese (LC_ALL, then LC_MESSAGES, then LANG, as
// the C library looks them up), English otherwise.
Language LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang);
Language LanguageFromEnvironment();

// "en" or "ja"; nullopt for anything else.
std::optional<Language> ParseLanguage(std::string_view text);

}  // namespace qelcli
