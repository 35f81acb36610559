// Writer texts made safe for a terminal: well-formed UTF-8 passes, everything else is replaced.
#include "printable_text.h"

#include <gtest/gtest.h>

namespace qelcli {
namespace {

TEST(PrintableText, KeepsTextAndReplacesControlsAndBrokenUtf8) {
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"Kestrin-01 GANG WRITER", "Kestrin-01 GANG WRITER"},
        {"two\nlines\tand a tab", "two\nlines\tand a tab"},
        {"ライタ ｾｯﾄｱｯﾌﾟ", "ライタ ｾｯﾄｱｯﾌﾟ"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // four bytes
        {"a\x1b[2Jb", "a" + r + "[2Jb"},
        {"bell\x07\r\x7F", "bell" + r + r + r},
        {"c1 \xC2\x9B", "c1 " + r},  // CSI as a C1 control
        {"\xC2\xA0", "\xC2\xA0"},    // no-break space is text
        {"\xFF\xFE", r + r},
        {"\xC0\xAF", r + r},                  // overlong '/'
        {"\xED\xA0\x80", r + r + r},          // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // beyond U+10FFFF
        {"cut \xE3\x83", "cut " + r + r},     // a sequence cut short at the end
        {"\xE3\x83"
         "A",
         r + r + "A"},  // ... or by an ASCII byte
        {std::string("nul\0x", 5), "nul" + r + "x"},
    };
    for (const Case& c : cases) EXPECT_EQ(PrintableText(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace qelcli
