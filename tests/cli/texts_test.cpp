// The texts the operator reads, and the exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>

#include "cli_variant.h"
#include "code_texts.h"
#include "devctl/qel.h"
#include "exit_codes.h"
#include "language.h"
#include "text_width.h"
#include "ui_texts.h"

namespace qelcli {
namespace {

// Returns the single-digit placeholders such as {0} and {3}; a token like {10} does not match. A
// multiset keeps repeats, so a placeholder used twice in one language must be used twice in the
// other. The copy into std::string exists because sregex_iterator needs std::string iterators.
std::multiset<std::string> Placeholders(std::string_view text) {
    std::multiset<std::string> found;
    const std::string s(text);
    const std::regex placeholder("\\{[0-9]\\}");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), placeholder);
         it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    return found;
}

TEST(UiTexts, EveryTextExistsInBothLanguagesWithTheSamePlaceholders) {
    for (int id = 0; id < int(Text::kCount); ++id) {
        const auto english = TextOf(Text(id), Language::kEnglish);
        const auto japanese = TextOf(Text(id), Language::kJapanese);
        EXPECT_FALSE(english.empty()) << "text " << id;
        EXPECT_FALSE(japanese.empty()) << "text " << id;
        EXPECT_EQ(Placeholders(english), Placeholders(japanese))
            << "text " << id << ": " << english;
        // The third argument asks for the form used for a count of one. That singular English form
        // must carry exactly the placeholders of the plural one.
        EXPECT_EQ(Placeholders(TextOf(Text(id), Language::kEnglish, 1)), Placeholders(english))
            << "text " << id << ": " << english;
    }
}

bool HasNonAscii(std::string_view text) {
    // The test is on the high bit, which holds whether char is signed or not. In UTF-8 the high
    // bit is set on every byte of a non-ASCII character, so Japanese text always passes.
    return std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
}

// The sentence after the last full stop before the end.
std::string_view LastSentence(std::string_view text) {
    // The final character is cut off before searching. Without a ". " the whole text is the last
    // sentence. Example: "X failed. Check the cable." finds ". " at index 8 and returns "Check the
    // cable.".
    const size_t stop = text.substr(0, text.size() - 1).rfind(". ");
    return stop == std::string_view::npos ? text : text.substr(stop + 2);
}

// Every text is translated, and every advice (a failure or a warning) ends with what to do: in
// English a last sentence that starts with an instruction, in Japanese a closing 下さい. A new
// text that only says what went wrong, or whose Japanese was left in English, fails here.
TEST(UiTexts, EveryTextIsTranslatedAndEveryAdviceEndsWithWhatToDo) {
    // A text's last sentence must begin with one of these words. The first word is taken up to the
    // first space; a sentence with no space is compared whole.
    const std::set<std::string_view> instructions = {
        "Build", "Check", "Choose",   "Connect", "Correct", "Download", "Free",    "Give", "Make",
        "Name",  "Read",  "Register", "Run",     "Send",    "Update",   "Upgrade", "Use",  "Wait"};
    const std::string_view request = "下さい。";
    for (int id = 0; id < int(Text::kCount); ++id) {
        const auto english = TextOf(Text(id), Language::kEnglish);
        const auto japanese = TextOf(Text(id), Language::kJapanese);
        SCOPED_TRACE(english);
        // A Japanese text equal to the English one, or holding only ASCII, counts as left
        // untranslated.
        EXPECT_NE(english, japanese);
        EXPECT_TRUE(HasNonAscii(japanese)) << japanese;
        // Only texts of kind kAdvice must end with an instruction. Other kinds are checked only
        // for translation.
        if (KindOf(Text(id)) != TextKind::kAdvice) continue;
        for (const auto form : {english, TextOf(Text(id), Language::kEnglish, 1)}) {
            // ASSERT stops this text before LastSentence is called on a form that does not end in
            // a full stop.
            ASSERT_TRUE(form.ends_with('.')) << form;
            const auto last = LastSentence(form);
            EXPECT_TRUE(instructions.contains(last.substr(0, last.find(' ')))) << last;
        }
        EXPECT_TRUE(japanese.ends_with(request)) << japanese;
    }
}

// {n} takes the n-th argument, and one argument may fill several places. A placeholder with no
// matching argument, like {2} with two arguments, stays as written. A lone '{' is left alone.
TEST(UiTexts, PlaceholdersAreFilledInOrder) {
    EXPECT_EQ(FillPlaceholders("{1} before {0}, {0} again, {2} stays", {"a", "b"}),
              "b before a, a again, {2} stays");
    EXPECT_EQ(FillPlaceholders("{", {"a"}), "{");
    EXPECT_EQ(Say(Text::kSocketsOk, Language::kEnglish, {"epv", "8"}), "epv: all 8 sockets OK.");
}

// A text that counts says "1 socket", "1 byte", "1 writer" in English; Japanese has one form.
TEST(UiTexts, CountsOfOneAreSingularInEnglish) {
    struct Case {
        Text id;
        uint64_t count;
        std::initializer_list<std::string_view> args;
        const char* english;
    };
    // The count only picks the English singular or plural form; the number itself still comes from
    // the arguments. For Japanese, SayCounted must equal a plain fill of the one form.
    const Case cases[] = {
        {Text::kSocketsOk, 1, {"read", "1"}, "read: 1 socket OK."},
        {Text::kSocketsOk, 2, {"read", "2"}, "read: all 2 sockets OK."},
        {Text::kSocketsNg, 1, {"epv", "1", "1"}, "epv: 1 of 1 socket NG."},
        {Text::kSocketsNg, 8, {"epv", "1", "8"}, "epv: 1 of 8 sockets NG."},
        {Text::kListSummary, 1, {"1", "Kestrin"}, "1 usable Kestrin writer, marked *."},
        {Text::kListSummary, 0, {"0", "Kestrin"}, "0 usable Kestrin writers, marked *."},
        {Text::kListSummary, 3, {"3", "Kestrin"}, "3 usable Kestrin writers, marked *."},
        {Text::kImageSummary,
         1,
         {"a.hex", "00000000", "00000000", "1", "00FF", "FF000000"},
         "a.hex: addresses 00000000-00000000, size 1 byte, checksum 00FF, CRC-32/BZIP2 FF000000"},
        {Text::kDownloaded,
         1,
         {"a.hex", "1", "12345678", ""},
         "Stored a.hex (1 byte, CRC 12345678) in the writer."},
        {Text::kDownloaded,
         10,
         {"a.hex", "10", "12345678", ""},
         "Stored a.hex (10 bytes, CRC 12345678) in the writer."},
        {Text::kUploaded, 1, {"1", "o.s"}, "Wrote the stored image (1 byte) to o.s."},
        {Text::kNotSettingFile,
         1,
         {"x.set", "1"},
         "'x.set' is not a setting file: it holds 1 byte, a setting file 16384. Choose a .set "
         "file."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SayCounted(c.id, Language::kEnglish, c.count, c.args), c.english);
        EXPECT_EQ(SayCounted(c.id, Language::kJapanese, c.count, c.args),
                  FillPlaceholders(TextOf(c.id, Language::kJapanese), c.args));
    }
    // The serial-number faults name a size of one byte as one.
    for (Text id : {Text::kSerialWraps, Text::kSerialAddressIllegal}) {
        // For these two texts the count picks a form: 1 gives " byte " and 2 gives " bytes ".
        EXPECT_NE(TextOf(id, Language::kEnglish, 1).find(" byte "), std::string_view::npos);
        EXPECT_NE(TextOf(id, Language::kEnglish, 2).find(" bytes "), std::string_view::npos);
    }
}

TEST(CodeTexts, LookUpByCodeWithTheProductNamed) {
    // Code 32's text names the product passed in. Code 8's text keeps a trailing space because it
    // is not trimmed, and only Trimmed removes the padding. Codes with no text, such as 0, 17 and
    // 38 for the writer, give an empty string.
    EXPECT_EQ(Trimmed(WriterErrorText(32, Language::kEnglish, "Dovelin")),
              "ERROR: There is no system information of Dovelin");
    EXPECT_NE(WriterErrorText(32, Language::kJapanese, "Kestrin").find("Kestrin"),
              std::string::npos);
    EXPECT_EQ(WriterErrorText(8, Language::kEnglish, "Kestrin"), "ERROR: There are no HEX data ");
    EXPECT_EQ(TargetStatusText(43, Language::kEnglish), "It is device un-seating.");
    EXPECT_NE(TargetStatusText(43, Language::kJapanese), TargetStatusText(43, Language::kEnglish));
    for (uint32_t code : {0u, 17u, 38u, 255u, 100000u})
        EXPECT_EQ(WriterErrorText(code, Language::kEnglish, "K"), "");
    for (uint32_t code : {0u, 2u, 14u, 46u, 0xFFFFu})
        EXPECT_EQ(TargetStatusText(code, Language::kEnglish), "");
    EXPECT_EQ(Trimmed("  a b  "), "a b");
    EXPECT_EQ(Trimmed("   "), "");
}

// The arguments are all, messages and lang; an empty value counts as unset. all beats messages,
// and messages beats lang. The first value set decides: a Japanese locale gives Japanese, any
// other gives English, as C.UTF-8 does even with lang Japanese. With nothing set the language is
// English.
TEST(Language, FollowsTheLocaleOfMessagesUnlessOverridden) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        Language expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, Language::kEnglish},
        {nullptr, nullptr, "ja_JP.UTF-8", Language::kJapanese},
        {nullptr, "en_US.UTF-8", "ja_JP.UTF-8", Language::kEnglish},
        {"ja_JP.UTF-8", "en_US.UTF-8", "C", Language::kJapanese},
        {"", "ja_JP", "C", Language::kJapanese},  // an empty value is not set
        {"C.UTF-8", nullptr, "ja_JP", Language::kEnglish},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanguageFromLocale(c.all, c.messages, c.lang), c.expected);
    EXPECT_EQ(ParseLanguage("ja"), Language::kJapanese);
    EXPECT_EQ(ParseLanguage("en"), Language::kEnglish);
    EXPECT_EQ(ParseLanguage("de"), std::nullopt);
}

TEST(ExitCodes, TheWorseOutcomeWinsAndHasAStableWord) {
    // Worse returns the more severe of two codes, whichever argument it is. These cases show kOk
    // below kTargetFailed, and kTargetFailed below both kLinkFailure and kWriterRefused.
    EXPECT_EQ(Worse(ExitCode::kOk, ExitCode::kTargetFailed), ExitCode::kTargetFailed);
    EXPECT_EQ(Worse(ExitCode::kLinkFailure, ExitCode::kTargetFailed), ExitCode::kLinkFailure);
    EXPECT_EQ(Worse(ExitCode::kTargetFailed, ExitCode::kWriterRefused), ExitCode::kWriterRefused);
    EXPECT_STREQ(StatusWord(ExitCode::kBadInput), "bad-input");
    EXPECT_EQ(ToInt(ExitCode::kLinkFailure), 3);
}

TEST(TextWidth, WideCharactersTakeTwoColumns) {
    // Each katakana takes two columns, so "ソケット" is 8 and "OK 数" is 2+1+2 = 5. PadRight fills to
    // the width with spaces: 8 + 2 = 10. A text already wider than the width still gets one space.
    EXPECT_EQ(DisplayWidth("Socket"), 6u);
    EXPECT_EQ(DisplayWidth("ソケット"), 8u);
    EXPECT_EQ(DisplayWidth("OK 数"), 5u);
    EXPECT_EQ(PadRight("ソケット", 10), "ソケット  ");
    EXPECT_EQ(PadRight("long text", 4), "long text ");
    EXPECT_EQ(DisplayWidth("\xE3\x82"), 1u);  // a cut-off sequence counts once, never beyond
}

}  // namespace
}  // namespace qelcli
