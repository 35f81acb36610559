/*
 * Checks the message tables of the writer and target codes in English and Japanese, together with
 * the fixed titles. Lookup maps a table and code to text, and a null result becomes a visible
 * "<null>" marker so that it is never confused with an empty text. A strict UTF-8 checker and an
 * ASCII test verify that the Japanese rows are well-formed and actually translated. A loop over
 * all codes 0 to 63 compares the two languages row by row. A count of translated rows ensures that
 * the tables cannot pass empty.
 */
#include "messages/messages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "devctl/variant.h"

namespace {

using qel::messages::Fixed;
using qel::messages::FixedText;
using qel::messages::TargetStatusText;
using qel::messages::WriterErrorText;

enum class Table { Writer, Target };
constexpr bool kEnglish = true;
constexpr bool kJapanese = false;
// A record's text field holds 255 bytes and the terminator.
constexpr size_t kMaxTextBytes = 255;

// Selects WriterErrorText or TargetStatusText by the table and turns a null pointer into "<null>",
// so that an expectation of "" fails on null rather than crashing.
std::string Lookup(Table table, uint32_t code, bool english) {
    const char* text =
        table == Table::Writer ? WriterErrorText(code, english) : TargetStatusText(code, english);
    return text == nullptr ? std::string("<null>") : std::string(text);
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t continuation = 0;
        // Only the first continuation byte has a narrowed range; later ones always take 80..BF.
        unsigned char low = 0x80, high = 0xBF;  // allowed range of the first continuation byte
        if (lead < 0x80) {
            continuation = 0;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            continuation = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            continuation = 2;
            // Without E0's A0 floor, E0 80 AF would be accepted as an overlong encoding of a
            // character below U+0800.
            if (lead == 0xE0) low = 0xA0;
            // ED A0..BF would encode the surrogates U+D800..DFFF, so ED's first continuation stops
            // at 9F.
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            continuation = 3;
            // F0 80..8F would be overlong; F4 90 and above would exceed U+10FFFF.
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // The lead plus its continuations must fit in the string: for "\xE6\xAD", i = 0 and
        // continuation = 2, and 2 >= 2 rejects it.
        if (i + continuation >= text.size()) return false;  // sequence cut short
        for (size_t k = 1; k <= continuation; ++k) {
            const auto byte = static_cast<unsigned char>(text[i + k]);
            const unsigned char min = k == 1 ? low : 0x80;
            const unsigned char max = k == 1 ? high : 0xBF;
            if (byte < min || byte > max) return false;
        }
        i += continuation + 1;
    }
    return true;
}

bool HasNonAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    }
    return false;
}

TEST(Utf8Check, RejectsMalformedSequences) {
    struct Case {
        std::string_view bytes;
        bool valid;
    };
    const Case cases[] = {
        {"plain ASCII ", true},
        {"\xE6\xAD\xA3\xE5\xB8\xB8 ", true},  // two kanji
        {"\xF0\x9F\x98\x80", true},           // four-byte form
        {"\xE6\xAD", false},                  // cut short at the end
        {"\xE6\x41\xA3", false},              // continuation replaced by ASCII
        {"\xC0\xAF", false},                  // overlong
        {"\xE0\x80\xAF", false},              // overlong three-byte form
        {"\xED\xA0\x80", false},              // surrogate
        {"\xF4\x90\x80\x80", false},          // above U+10FFFF
        {"\xFF", false},
        {"\xA3", false},  // stray continuation byte
    };
    for (const auto& c : cases) {
        // Printing the bytes as a string shows the failing case in escaped form.
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << testing::PrintToString(std::string(c.bytes));
    }
}

TEST(MessageTexts, CodeSelectsTheTextOfTheChosenLanguage) {
    struct Case {
        Table table;
        uint32_t code;
        bool english;
        const char* expected;
    };
    // The trailing spaces are part of the expected texts, and EXPECT_EQ compares them byte for
    // byte.
    const Case cases[] = {
        {Table::Writer, 1, kEnglish, "Normality "},
        {Table::Writer, 1, kJapanese, "正常 "},
        {Table::Writer, 3, kEnglish, "ERROR: The parameter file which has already been written "},
        {Table::Writer, 12, kEnglish,
         "ERROR: An error correction code error occurred at the time of the read. (It has been "
         "amended one bit.)  "},
        {Table::Writer, 13, kEnglish,
         "ERROR: An error correction code error occurred at the time of the read. (An amendment "
         "is impossible two bits.)  "},
        {Table::Writer, 16, kEnglish, "ERROR: It is a CRC error "},
        {Table::Writer, 18, kEnglish, "ERROR: It is a NAND Flash program defect "},
        {Table::Writer, 20, kEnglish,
         "ERROR: (Self time) built-in flash is written, and it is an error "},
        {Table::Writer, 29, kEnglish, "ERROR: A switch is 5V in 3.3V the voltage of Setting file "},
        {Table::Writer, 31, kEnglish,
         "ERROR: A wrong point occurred in the communication with the target "},
        {Table::Writer, 33, kEnglish,
         "ERROR: The HEX file which it tried to download exceeded maximum size (8MB) "},
        {Table::Writer, 34, kEnglish,
         "ERROR: NANDFlash reading error (Processing continuation is impossible.) "},
        {Table::Writer, 35, kEnglish,
         "ERROR: NANDFlash reading error (processing continuation is available) "},
        {Table::Writer, 37, kEnglish, "It is a file verify error by the GANG mode "},
        {Table::Target, 1, kEnglish,
         "The command which isn't being supported, or an unusual frame was received."},
        {Table::Target, 5, kEnglish,
         "It is not the value which the variety parameter that it is added to the command is "
         "appropriate for. "},
        {Table::Target, 6, kEnglish, "Normality answer (ACK) ."},
        {Table::Target, 6, kJapanese, "正常応答（ACK）。"},
        {Table::Target, 8, kEnglish, "It is written, and it is an error. "},
        {Table::Target, 9, kEnglish, "It is written, and it is an error. "},
        {Table::Target, 10, kEnglish, "It is an internal verifying error. (writing side) "},
        {Table::Target, 11, kEnglish, "It is an elimination error. "},
        {Table::Target, 12, kEnglish, "It is an elimination error. "},
        {Table::Target, 19, kEnglish, "It is an elimination error."},
        {Table::Target, 21, kEnglish, "It is Negative Acknowledgment (NACK). "},
        {Table::Target, 22, kEnglish, "It is an error in the Flash control macrocosm. "},
        {Table::Target, 29, kEnglish, "Reception is normal / It is written, and it is failure."},
        {Table::Target, 31, kEnglish, "Receiving failure / It is written, and it is a success. "},
        {Table::Target, 40, kEnglish, "A (blank check) target has written it. "},
        {Table::Target, 43, kEnglish, "It is device un-seating."},
        {Table::Target, 44, kEnglish, "Timeout appeared."},
        {Table::Target, 45, kEnglish, "A socket power source declined."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Lookup(c.table, c.code, c.english), c.expected)
            << (c.table == Table::Writer ? "writer " : "target ") << c.code
            << (c.english ? " English" : " Japanese");
    }
}

TEST(MessageTexts, CodesWithoutTextAndCodesBeyondTheTablesAreEmpty) {
    struct Case {
        Table table;
        uint32_t code;
    };
    // These cover unused rows inside the tables and codes far beyond them, up to 0xFFFFFFFF, and
    // each must give "" rather than null in both languages.
    const Case cases[] = {
        {Table::Writer, 0},          {Table::Writer, 2},          {Table::Writer, 17},
        {Table::Writer, 19},         {Table::Writer, 36},         {Table::Writer, 38},
        {Table::Writer, 39},         {Table::Writer, 107},        {Table::Writer, 131},
        {Table::Writer, 255},        {Table::Writer, 0x80000000}, {Table::Writer, 0xFFFFFFFF},
        {Table::Target, 0},          {Table::Target, 2},          {Table::Target, 3},
        {Table::Target, 14},         {Table::Target, 20},         {Table::Target, 23},
        {Table::Target, 46},         {Table::Target, 122},        {Table::Target, 131},
        {Table::Target, 0x80000000}, {Table::Target, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        for (bool english : {kEnglish, kJapanese}) {
            EXPECT_EQ(Lookup(c.table, c.code, english), "")
                << (c.table == Table::Writer ? "writer " : "target ") << c.code
                << (english ? " English" : " Japanese");
        }
    }
}

TEST(MessageTexts, MissingSystemInformationNamesThisVariantsProduct) {
    // The build variant decides which product name code 32 must carry, and the other name must not
    // appear in it.
    const std::string own = qel::kGang ? "Kestrin" : "Dovelin";
    const std::string other = qel::kGang ? "Dovelin" : "Kestrin";
    EXPECT_EQ(Lookup(Table::Writer, 32, kEnglish),
              "ERROR: There is no system information of " + own + " ");
    const std::string japanese = Lookup(Table::Writer, 32, kJapanese);
    EXPECT_NE(japanese.find(own), std::string::npos) << japanese;
    EXPECT_EQ(japanese.find(other), std::string::npos) << japanese;
}

// The front ends share the table and name their product themselves; a name that is no product
// must not borrow another product's text.
TEST(MessageTexts, MissingSystemInformationFollowsTheNamedProduct) {
    struct Case {
        std::string_view product;
        bool english;
        const char* expected;
    };
    const Case cases[] = {
        {"Kestrin", kEnglish, "ERROR: There is no system information of Kestrin "},
        {"Kestrin", kJapanese, "ERROR: Kestrinのシステム情報がありません "},
        {"Dovelin", kEnglish, "ERROR: There is no system information of Dovelin "},
        {"Dovelin", kJapanese, "ERROR: Dovelinのシステム情報がありません "},
        {"", kEnglish, ""},
        {"kestrin", kEnglish, ""},
        {"Kestrin ", kJapanese, ""},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(WriterErrorText(32, c.english, c.product), c.expected)
            << "'" << c.product << "'" << (c.english ? " English" : " Japanese");
    }
    // The product only matters for 32.
    EXPECT_STREQ(WriterErrorText(8, kEnglish, "Dovelin"), WriterErrorText(8, kEnglish));
    EXPECT_STREQ(WriterErrorText(8, kJapanese, ""), WriterErrorText(8, kJapanese));
}

// Both languages must agree on which codes carry a text, and every Japanese text must fit a
// record's text field as well-formed UTF-8 that is actually Japanese (not a copied English row).
TEST(MessageTexts, JapaneseTablesParallelTheEnglishOnes) {
    int translated = 0;
    for (Table table : {Table::Writer, Table::Target}) {
        // 64 covers every code that has text (the highest are writer 37 and target 45) and runs
        // well past them.
        for (uint32_t code = 0; code < 64; ++code) {
            const std::string english = Lookup(table, code, kEnglish);
            const std::string japanese = Lookup(table, code, kJapanese);
            SCOPED_TRACE((table == Table::Writer ? "writer " : "target ") + std::to_string(code));
            // A row with text in only one language fails here, whichever language lacks it.
            EXPECT_EQ(english.empty(), japanese.empty()) << english << " / " << japanese;
            EXPECT_LE(english.size(), kMaxTextBytes);
            EXPECT_LE(japanese.size(), kMaxTextBytes);
            if (japanese.empty()) continue;
            EXPECT_TRUE(IsValidUtf8(japanese)) << japanese;
            // Requiring a byte at or above 0x80 catches a Japanese row that is a copy of the
            // English one.
            EXPECT_TRUE(HasNonAscii(japanese)) << japanese;
            ++translated;
        }
    }
    // 33 writer texts (1, 3..16, 18, 20..35, 37) and 40 target texts (1, 4..13, 15..19, 21, 22,
    // 24..45): a table that lost its rows would otherwise pass the loop above vacuously.
    EXPECT_EQ(translated, 33 + 40);
}

TEST(MessageTexts, FixedTextsAndTheirJapaneseParallels) {
    struct Case {
        Fixed which;
        const char* english;
        bool translated;  // false: the Japanese text is the English one
    };
    const Case cases[] = {
        {Fixed::ErrorNoticeTitle, "Error notice from the Target", false},
        {Fixed::TargetCommFailure, "A wrong point occurred in the communications with the target",
         true},
        {Fixed::EpvFailureTitle, "EPV failure", false},
        {Fixed::ChecksumFailureTitle, "Check Sum Command failure", false},
        {Fixed::InitFailureTitle, "Initialization failure", false},
        {Fixed::UsbError, "USB error", false},
        {Fixed::SequenceAborted, "Sequence Aborted.", false},
        {Fixed::AbortOk, "ABORT ok.", false},
        {Fixed::OthersAbnormal, "Others are abnormal ", true},
        {Fixed::OtherErrors, "They are other errors ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        ASSERT_NE(FixedText(c.which, kEnglish), nullptr);
        ASSERT_NE(FixedText(c.which, kJapanese), nullptr);
        const std::string english = FixedText(c.which, kEnglish);
        const std::string japanese = FixedText(c.which, kJapanese);
        EXPECT_EQ(english, c.english);
        if (!c.translated) {
            // Untranslated titles must be identical to the English text, not merely present.
            EXPECT_EQ(japanese, c.english);
            continue;
        }
        EXPECT_NE(japanese, english);
        EXPECT_TRUE(IsValidUtf8(japanese)) << japanese;
        EXPECT_TRUE(HasNonAscii(japanese)) << japanese;
        EXPECT_LE(japanese.size(), kMaxTextBytes);
    }
    for (bool english : {kEnglish, kJapanese}) {
        // Enum values outside the defined set, even negative ones, yield "" rather than null.
        EXPECT_STREQ(FixedText(static_cast<Fixed>(99), english), "");
        EXPECT_STREQ(FixedText(static_cast<Fixed>(-1), english), "");
    }
}

}  // namespace
