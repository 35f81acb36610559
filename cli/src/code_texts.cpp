/*
 * Forwards the writer and target code texts to the shared message table with an English flag in
 * place of the Language, and trims blanks from texts.
 */
#include "code_texts.h"

#include "result_texts.h"

namespace qelcli {

namespace {
// Every language except Japanese gets the English texts.
constexpr bool InEnglish(Language language) {
    return language != Language::kJapanese;
}
}  // namespace

std::string WriterErrorText(uint32_t code, Language language, std::string_view product) {
    return qel::messages::WriterErrorText(code, InEnglish(language), product);
}

std::string TargetStatusText(uint32_t code, Language language) {
    return qel::messages::TargetStatusText(code, InEnglish(language));
}

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    // Only spaces are trimmed. For example, "  OK  " gives "OK", and a text made only of spaces
    // gives "".
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace qelcli
