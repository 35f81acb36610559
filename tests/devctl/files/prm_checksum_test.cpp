// Checksum of the text form of a parameter file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "devctl/files/temp_dir.h"
#include "devctl/qel.h"
#include "files/prm_text_checksum.h"

namespace qel::files {
namespace {

// Bit by bit, independent of the library's table: polynomial 0x04C11DB7, most significant bit
// first, initial value 0xFFFFFFFF, no final XOR.
uint32_t ReferenceCrc(std::string_view bytes) {
    uint32_t crc = 0xFFFFFFFF;
    for (unsigned char c : bytes) {
        // Each byte enters the top of the register and is shifted out bit by bit, XORing in the
        // polynomial whenever the bit leaving the top is 1.
        crc ^= uint32_t(c) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

TEST(PrmTextChecksum, ReferenceMatchesTheCatalogueCheckValue) {
    // 0x0376E6E7 is the known check value for these CRC parameters over the ASCII digits 1 to 9.
    EXPECT_EQ(ReferenceCrc("123456789"), 0x0376E6E7u);
}

// Runs the checker over the whole text in one Feed call and returns what Finish reports.
PrmTextCheck Check(std::string_view text) {
    PrmTextChecksum checksum;
    checksum.Feed(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    return checksum.Finish();
}

// Eight uppercase zero-padded digits, the form a SUM line carries; the array holds the digits and
// the terminating NUL.
std::string Hex8(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// ---------------------------------------------------------------------------------------------
// What the CRC covers: each text's significant characters, spelled out.

struct CoverCase {
    const char* name;
    std::string text;
    std::string covered;  // checksummed, "SUM" included
};

const std::string kBody = "[DEVICE]\r\nNAME=uPD78F\r\n[CHECKSUM]\r\n";
// kBody as the checksum sees it: CR LF and '=' removed, the section line kept, and the literal SUM
// appended after it.
const std::string kCovered = "[DEVICE]NAMEuPD78F[CHECKSUM]SUM";

// Each case pairs a text with the exact bytes the reference CRC must run over; for example, with
// only LF line ends no line is ever complete, so only SUM is covered.
const CoverCase kCoverCases[] = {
    {"plain", kBody + "SUM=00000000\r\n", kCovered},
    {"blank, comment and blank-only lines",
     "\r\n; header comment\r\n[DEVICE]\r\n \t \r\nNAME=uPD78F\r\n;x=1\r\n[CHECKSUM]\r\n", kCovered},
    {"blanks, tabs and '=' inside lines, comments after ';'",
     "  [DEVICE] ; the device\r\nNAME \t= uPD 78F;name\r\n[CHECKSUM]\r\n", kCovered},
    {"lines after the section line", kBody + "SUM=12345678\r\nMORE=1\r\n[NEXT]\r\n", kCovered},
    {"section line with a trailing word", "[DEVICE]\r\nNAME=uPD78F\r\n[CHECKSUM] x\r\n",
     "[DEVICE]NAMEuPD78F[CHECKSUM]xSUM"},
    {"a LF inside a CR LF line ends its significant part",
     "[DEVICE]\r\nNAME=uPD78F\nIGNORED\r\n[CHECKSUM]\r\n", kCovered},
    {"LF-only lines are no lines at all", "[DEVICE]\nNAME=uPD78F\n[CHECKSUM]\nSUM=0\n", "SUM"},
    {"last line without CR LF is never looked at", "[DEVICE]\r\nNAME=uPD78F\r\n[CHECKSUM]",
     "[DEVICE]NAMEuPD78FSUM"},
    {"no section: every line, then SUM", "[DEVICE]\r\nA=1\r\n", "[DEVICE]A1SUM"},
    {"[CHECKSUMS] is another section", "[CHECKSUMS]\r\nA=1\r\n", "[CHECKSUMS]A1SUM"},
    {"empty text", "", "SUM"},
};

TEST(PrmTextChecksum, CoversTheSignificantCharactersUpToTheSectionLine) {
    for (const CoverCase& c : kCoverCases) {
        SCOPED_TRACE(c.name);
        // Only computed is compared here; stated and the verdict depend on a SUM line that several
        // of these texts lack.
        EXPECT_EQ(Check(c.text).computed, ReferenceCrc(c.covered));
    }
}

TEST(PrmTextChecksum, ResultDoesNotDependOnHowTheTextArrives) {
    // The SUM value is correct, so whole.Matches() also confirms that the leading comment line is
    // left out of the CRC.
    const std::string text = "; c\r\n" + kBody + "SUM=" + Hex8(ReferenceCrc(kCovered)) + "\r\n";
    PrmTextChecksum byteWise;
    // With one byte per Feed call every CR LF pair and every token is split across calls, so the
    // checker has to carry its line state between them.
    for (char c : text) byteWise.Feed(std::span(reinterpret_cast<const uint8_t*>(&c), 1));
    const PrmTextCheck whole = Check(text);
    const PrmTextCheck pieces = byteWise.Finish();
    EXPECT_TRUE(whole.Matches());
    EXPECT_EQ(pieces.computed, whole.computed);
    EXPECT_EQ(pieces.stated, whole.stated);
}

// ---------------------------------------------------------------------------------------------
// The SUM value and the verdict.

struct SumCase {
    const char* name;
    std::string tail;  // after the [CHECKSUM] line; %s stands for the right value
    bool matches;
};

// Replaces only the first %s; tails without one keep their fixed, wrong value.
std::string WithValue(std::string tail, const std::string& value) {
    const auto at = tail.find("%s");
    if (at != std::string::npos) tail.replace(at, 2, value);
    return tail;
}

// Each tail follows kBody; only the first three, each with one well-formed eight-digit SUM line
// inside the section, match.
const SumCase kSumCases[] = {
    {"exact", "SUM=%s\r\n", true},
    {"blanks and comment", " ; note\r\n\r\n  SUM \t=  %s  ; ok\r\n", true},
    {"other keys first", "VERSION=2\r\nSUM=%s\r\n", true},
    {"wrong value", "SUM=00000001\r\n", false},
    {"seven digits", "SUM=0000000\r\n", false},
    {"nine digits", "SUM=%s0\r\n", false},
    {"not hexadecimal", "SUM=0000000G\r\n", false},
    {"no equals sign", "SUM %s\r\n", false},
    {"no SUM key", "TOTAL=%s\r\n", false},
    {"SUM in the next section", "[OTHER]\r\nSUM=%s\r\n", false},
    {"SUM line without CR LF", "SUM=%s", false},
    {"nothing after the section line", "", false},
};

TEST(PrmTextChecksum, MatchesOnlyAWellFormedEqualSumValue) {
    const uint32_t crc = ReferenceCrc(kCovered);
    for (const SumCase& c : kSumCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Check(kBody + WithValue(c.tail, Hex8(crc))).Matches(), c.matches);
    }
    std::string lower = Hex8(crc);
    // Lowercase hexadecimal digits are accepted as the same value.
    for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(Check(kBody + "SUM=" + lower + "\r\n").Matches());
}

TEST(PrmTextChecksum, LineLongerThan255BytesMakesTheTextUnreadable) {
    const uint32_t crc = ReferenceCrc(kCovered);
    const std::string sum = "SUM=" + Hex8(crc) + "\r\n";
    const std::string longest = ";" + std::string(252, 'x') + "\r\n";  // 255 bytes with CR LF
    EXPECT_TRUE(Check(longest + kBody + sum).Matches());
    // One more 'x' makes a 256-byte line, over the limit; the text is then unreadable and fails
    // even though its SUM is right.
    const PrmTextCheck tooLong = Check(";" + std::string(253, 'x') + "\r\n" + kBody + sum);
    EXPECT_FALSE(tooLong.readable);
    EXPECT_FALSE(tooLong.Matches());
    // Once the SUM value is read, nothing later matters.
    EXPECT_TRUE(Check(kBody + sum + std::string(1000, 'y')).Matches());
}

TEST(PrmChecksumExport, ChecksAFileAgainstItsOwnSum) {
    test::TempDir dir;
    const std::string good =
        dir.Write("good.txt", kBody + "SUM=" + Hex8(ReferenceCrc(kCovered)) + "\r\n");
    const std::string bad = dir.Write("bad.txt", kBody + "SUM=00000000\r\n");
    std::filesystem::create_directory(dir.PathOf("dir.txt"));
    // The export returns 1 for a match and 0 for a mismatch, and also 0 for a directory, a missing
    // file, a file that cannot be read, or a null path.
    EXPECT_EQ(QelChecksumPRM(good.c_str(), 0), 1);
    EXPECT_EQ(QelChecksumPRM(bad.c_str(), 0), 0);
    EXPECT_EQ(QelChecksumPRM(dir.PathOf("missing.txt").c_str(), 0), 0);
    EXPECT_EQ(QelChecksumPRM(dir.PathOf("dir.txt").c_str(), 0), 0);
    // /proc/self/mem opens as a regular file, but reading it from offset 0 fails, so this
    // exercises the read-error path.
    EXPECT_EQ(QelChecksumPRM("/proc/self/mem", 0), 0);
    EXPECT_EQ(QelChecksumPRM(nullptr, 0), 0);
}

TEST(PrmChecksumExport, ReadsPastItsChunkSize) {
    test::TempDir dir;
    std::string comments;
    while (comments.size() < 200000) comments += "; " + std::string(100, 'c') + "\r\n";
    const std::string path =
        dir.Write("long.txt", comments + kBody + "SUM=" + Hex8(ReferenceCrc(kCovered)) + "\r\n");
    EXPECT_EQ(QelChecksumPRM(path.c_str(), 0), 1);
}

}  // namespace
}  // namespace qel::files
