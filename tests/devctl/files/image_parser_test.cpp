// Parsing of Intel HEX and S-record texts into the flat image.
#include "files/image_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "devctl/files/image_text_encoder.h"

namespace qel::files {
namespace {

using test::DataBlock;
using test::IntelBase;
using test::IntelRecord;
using test::SRecord;

struct Parsed {
    ParseResult result;
    std::vector<uint8_t> image;
};

// Returns the parse outcome together with the image it was written into. The first kAddressSpace
// bytes start as 0xFF, so unwritten addresses stay 0xFF, and the margin after them starts as zero,
// so any write there shows. The stop flag is never raised, so the parse always runs to the end of
// the text.
Parsed Parse(const std::string& text) {
    // A buffer of exactly the text's size, so that AddressSanitizer sees any read past it.
    const std::vector<uint8_t> exact(text.begin(), text.end());
    Parsed parsed{{}, std::vector<uint8_t>(kImageBufferSize, 0)};
    std::fill_n(parsed.image.begin(), kAddressSpace, 0xFF);
    // Held false for the whole call; StopsBeforeTheNextRecordWhenAsked is where a raised flag is
    // tested.
    const std::atomic<bool> stop{false};
    parsed.result = ParseImageText(exact, parsed.image, stop);
    return parsed;
}

// Turns a braced list into a vector so that `auto` locals and case tables can hold byte data and
// pass it to the record encoders.
std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> list) {
    return list;
}

// Casts to unsigned char before std::tolower, because passing a negative char is undefined. Intel
// lines can be lowered whole, since ':' has no case; S-records must keep their leading 'S', which
// is why callers lower only what follows it.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
    return text;
}

// An Intel end record: type 0x01, address 0, no data. Most Intel texts below end with it, because
// without it they are refused as having no end.
const std::string kEof = IntelRecord(0x01, 0, {});

// ---------------------------------------------------------------------------------------------
// One data set in every encoding gives one image.

struct Encoding {
    const char* name;
    // A plain function pointer; each capture-free lambda in kEncodings converts to one.
    std::string (*encode)(const std::vector<DataBlock>&);
};

// Intel texts with segment (type 02) or linear (type 04) bases, and S-records whose second
// argument is the address width in bytes (2, 3, 4 for S1, S2, S3). The other arguments vary the
// encoder's output further, with LF line ends given outright in some and the encoder's default in
// the rest.
const Encoding kEncodings[] = {
    {"intel-type02", [](const auto& b) { return test::IntelHexText(b, IntelBase::Segment); }},
    {"intel-type04", [](const auto& b) { return test::IntelHexText(b, IntelBase::Linear); }},
    {"intel-type04-lf-32",
     [](const auto& b) { return test::IntelHexText(b, IntelBase::Linear, 32, "\n"); }},
    {"s1", [](const auto& b) { return test::SRecordText(b, 2); }},
    {"s2", [](const auto& b) { return test::SRecordText(b, 3, 255 - 4, "\n"); }},
    {"s3", [](const auto& b) { return test::SRecordText(b, 4, 7); }},
    {"s3-16", [](const auto& b) { return test::SRecordText(b, 4, 16); }},
    {"s3-16-lf", [](const auto& b) { return test::SRecordText(b, 4, 16, "\n"); }},
};

// The blocks give a low address of 0x0100 and a high one of 0xFF00 + 256 - 1 = 0xFFFF; the one at
// 0x1FF8 runs 17 bytes across 0x2000.
TEST(ImageParser, EveryEncodingOfOneDataSetGivesTheSameImageAndRange) {
    // Below 64 KiB so that S1 records can carry it; holes between the blocks stay 0xFF.
    const std::vector<DataBlock> blocks = {
        {0x0100, test::PatternBytes(300, 1)},
        {0x1FF8, test::PatternBytes(17, 2)},
        {0xFF00, test::PatternBytes(256, 3)},
    };
    // Pre-filled with 0xFF to match what Parse gives unwritten addresses, and only kAddressSpace
    // long, so the margin is not compared here.
    std::vector<uint8_t> expected(kAddressSpace, 0xFF);
    for (const DataBlock& block : blocks)
        std::copy(block.bytes.begin(), block.bytes.end(), expected.begin() + block.address);

    for (const Encoding& encoding : kEncodings) {
        SCOPED_TRACE(encoding.name);
        const Parsed parsed = Parse(encoding.encode(blocks));
        ASSERT_EQ(parsed.result.error, QelOK);
        EXPECT_EQ(parsed.result.lowAddress, 0x0100u);
        EXPECT_EQ(parsed.result.highAddress, 0xFFFFu);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), parsed.image.begin()));
    }
}

// 0x0FFF0 + 64 crosses 0x10000, so the base must change in the middle of a block. 0x7FFF00 + 256
// ends at 0x7FFFFF, the top of the range. Both lie beyond what S1 can address, so only S2 and S3
// stand beside the Intel linear text.
TEST(ImageParser, WideImagesLoadAlikeWithLinearBasesAndThreeAndFourByteAddresses) {
    const std::vector<DataBlock> blocks = {
        {0x0FFF0, test::PatternBytes(64, 4)},    // crosses a 64 KiB boundary
        {0x7FFF00, test::PatternBytes(256, 5)},  // ends on the last address
    };
    const std::string texts[] = {test::IntelHexText(blocks, IntelBase::Linear),
                                 test::SRecordText(blocks, 3), test::SRecordText(blocks, 4)};
    // The Intel text is the reference, and it is parsed again in the loop; its run there only
    // checks that it equals itself.
    const Parsed reference = Parse(texts[0]);
    ASSERT_EQ(reference.result.error, QelOK);
    EXPECT_EQ(reference.result.lowAddress, 0x0FFF0u);
    EXPECT_EQ(reference.result.highAddress, 0x7FFFFFu);
    EXPECT_TRUE(std::equal(blocks[1].bytes.begin(), blocks[1].bytes.end(),
                           reference.image.begin() + 0x7FFF00));
    for (const std::string& text : texts) {
        const Parsed parsed = Parse(text);
        ASSERT_EQ(parsed.result.error, QelOK);
        EXPECT_EQ(parsed.result.lowAddress, reference.result.lowAddress);
        EXPECT_EQ(parsed.result.highAddress, reference.result.highAddress);
        // Compares the whole buffer, margin included, so every format must leave the same bytes
        // everywhere.
        EXPECT_TRUE(parsed.image == reference.image);
    }
}

// ---------------------------------------------------------------------------------------------
// Texts that load, and where their bytes land.

struct LoadCase {
    const char* name;
    std::string text;
    uint32_t address;  // where `bytes` must appear
    std::vector<uint8_t> bytes;
    // The inclusive range the parser must report, which may be wider than `address`..`bytes` when
    // the text writes elsewhere too.
    uint32_t low, high;
};

std::vector<LoadCase> LoadCases() {
    const auto d4 = Bytes({0xDE, 0xAD, 0xBE, 0xEF});
    // Splits a base value into its big-endian high and low bytes, the two data bytes of a type 02
    // or 04 record.
    const auto seg = [](uint16_t v) { return Bytes({uint8_t(v >> 8), uint8_t(v)}); };
    const std::string rec = IntelRecord(0x00, 0x0010, d4);
    // Worked addresses: segment base 0x1234 * 16 + 0x10 = 0x12350; linear base 0x0012 * 65536 +
    // 0x10 = 0x120010. When a segment base 0x1000 follows a linear one, only it applies, giving
    // 0x10000 + 0x10 = 0x10010. The S5/S6 case shows that a count may come at any point and is
    // matched against the data records seen so far: 0 before the S1 and 1 after it. The counted
    // and mixed cases set low and high from records at two places, so their range is wider than
    // the four bytes checked.
    return {
        {"lower-case digits", Lower(rec) + "\n" + Lower(kEof), 0x10, d4, 0x10, 0x13},
        {"segment base times 16", IntelRecord(0x02, 0, seg(0x1234)) + "\n" + rec + "\n" + kEof,
         0x12350, d4, 0x12350, 0x12353},
        {"linear base times 65536", IntelRecord(0x04, 0, seg(0x0012)) + "\n" + rec + "\n" + kEof,
         0x120010, d4, 0x120010, 0x120013},
        {"the last base record wins",
         IntelRecord(0x04, 0, seg(0x0012)) + "\n" + IntelRecord(0x02, 0, seg(0x1000)) + "\n" + rec +
             "\n" + kEof,
         0x10010, d4, 0x10010, 0x10013},
        {"blank LF lines do not swallow the next record", "\n" + rec + "\n\n\n" + kEof, 0x10, d4,
         0x10, 0x13},
        {"blank CRLF lines, also of blanks and tabs",
         "\r\n \t\r\n" + rec + "\r\n  \r\n" + kEof + "\r\n", 0x10, d4, 0x10, 0x13},
        {"blanks after a record", rec + " \t\n" + kEof, 0x10, d4, 0x10, 0x13},
        {"end record without line end, then anything", rec + "\n" + kEof + "\x01garbage", 0x10, d4,
         0x10, 0x13},
        {"padding record, start and unknown types ignored",
         ":0000000000\n" + IntelRecord(0x03, 0, d4) + "\n" + IntelRecord(0x05, 0, d4) + "\n" +
             IntelRecord(0x07, 0, d4) + "\n" + rec + "\n" + kEof,
         0x10, d4, 0x10, 0x13},
        {"empty data record widens nothing",
         IntelRecord(0x00, 0x0000, {}) + "\n" + IntelRecord(0x00, 0x9000, {}) + "\n" + rec + "\n" +
             kEof,
         0x10, d4, 0x10, 0x13},
        {"S5, S6 counts that match and S4 ignored, S9 start address does not widen the range",
         SRecord(5, 0, {}) + "\n" + SRecord(6, 0, {}) + "\n" + SRecord(4, 0, {}) + "\n" +
             SRecord(1, 0x2000, d4) + "\n" + SRecord(5, 1, {}) + "\n" + SRecord(9, 0x0000, {}) +
             "\n",
         0x2000, d4, 0x2000, 0x2003},
        {"S-records that end with an S5 count of their data records",
         SRecord(0, 0, {}) + "\n" + SRecord(1, 0x2000, d4) + "\n" + SRecord(1, 0x10, d4) + "\n" +
             SRecord(5, 2, {}) + "\n",
         0x2000, d4, 0x10, 0x2003},
        {"an S6 count, then blank lines and no line end",
         SRecord(2, 0x12000, d4) + "\r\n" + SRecord(6, 1, {}) + "\r\n\r\n  ", 0x12000, d4, 0x12000,
         0x12003},
        {"an S3 record and its count without a line end",
         SRecord(3, 0x40, d4) + "\n" + SRecord(5, 1, {}), 0x40, d4, 0x40, 0x43},
        {"last address of the space", SRecord(3, 0x7FFFFC, d4) + "\n" + SRecord(7, 0, {}), 0x7FFFFC,
         d4, 0x7FFFFC, 0x7FFFFF},
        {"records mixed from both formats", SRecord(1, 0x40, d4) + "\n" + rec + "\n" + kEof, 0x40,
         d4, 0x10, 0x43},
    };
}

TEST(ImageParser, LoadsTheseTexts) {
    // A failing ASSERT_EQ leaves the whole test, so the cases after it go unchecked until it
    // passes.
    for (const LoadCase& c : LoadCases()) {
        SCOPED_TRACE(c.name);
        const Parsed parsed = Parse(c.text);
        ASSERT_EQ(parsed.result.error, QelOK);
        EXPECT_TRUE(std::equal(c.bytes.begin(), c.bytes.end(), parsed.image.begin() + c.address));
        EXPECT_EQ(parsed.result.lowAddress, c.low);
        EXPECT_EQ(parsed.result.highAddress, c.high);
    }
}

TEST(ImageParser, LeavesUnwrittenBytesAndTheMarginAlone) {
    // Two bytes at 0x10 fill 0x10 and 0x11 only; the bytes on either side must keep Parse's 0xFF,
    // and every margin byte its zero.
    const Parsed parsed = Parse(IntelRecord(0x00, 0x0010, Bytes({1, 2})) + "\n" + kEof);
    ASSERT_EQ(parsed.result.error, QelOK);
    EXPECT_EQ(parsed.image[0x0F], 0xFF);
    EXPECT_EQ(parsed.image[0x12], 0xFF);
    EXPECT_TRUE(std::all_of(parsed.image.begin() + kAddressSpace, parsed.image.end(),
                            [](uint8_t b) { return b == 0; }));
}

// ---------------------------------------------------------------------------------------------
// Records of sixteen data bytes, the shape converters write by default, are read on their own
// path once the first line has set the line end. Every fault in them is found as in any other
// record, on whichever line it stands.

struct SixteenByteFormat {
    const char* name;
    // Builds one record of the format at an address; the Intel form keeps only the low 16 bits as
    // the offset from base 0.
    std::string (*record)(uint32_t address, std::span<const uint8_t> data);
    std::string end;
    // Index 2 for S3 (after 'S' and the type digit), index 1 for Intel (after ':').
    size_t firstDigit;    // the count's first digit
    // Both values plus 16 reach exactly the format's limit: 0x7FFFF0 + 15 = 0x7FFFFF for S3,
    // 0xFFF0 + 15 = 0xFFFF for an Intel offset.
    uint32_t lastRecord;  // the highest address a record of sixteen bytes can start at
};

const SixteenByteFormat kSixteenByteFormats[] = {
    {"S3", [](uint32_t a, auto d) { return SRecord(3, a, d); }, SRecord(7, 0, {}), 2, 0x7FFFF0},
    {"Intel", [](uint32_t a, auto d) { return IntelRecord(0x00, uint16_t(a), d); }, kEof, 1,
     0xFFF0},  // an offset from base 0
};

// Three good records at 0x100, 0x110, 0x120, the given line in place of the third, and the
// end record.
std::string AroundThirdLine(const SixteenByteFormat& format, const std::string& third) {
    const auto data = test::PatternBytes(16, 9);
    return format.record(0x100, data) + "\n" + format.record(0x110, data) + "\n" + third + "\n" +
           format.end + "\n";
}

// The third record goes to the highest start address its format allows, in lower-case digits, so
// the sixteen-byte path must take both the limit and lower case.
TEST(ImageParser, SixteenByteRecordsLandWhereTheirAddressSays) {
    for (const SixteenByteFormat& format : kSixteenByteFormats) {
        SCOPED_TRACE(format.name);
        const auto data = test::PatternBytes(16, 7);
        const uint32_t last = format.lastRecord;
        const std::string record = format.record(last, data);
        // Only what follows the lead character is lowered, since a lower-case 's' is refused as no
        // record.
        const std::string lowerDigits = record.substr(0, 1) + Lower(record.substr(1));
        const Parsed parsed = Parse(AroundThirdLine(format, lowerDigits));
        ASSERT_EQ(parsed.result.error, QelOK);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), parsed.image.begin() + last));
        // The two records before it end at 0x11F, far below `last`, so the byte just before it
        // must still be 0xFF.
        EXPECT_EQ(parsed.image[last - 1], 0xFF);
        EXPECT_EQ(parsed.result.lowAddress, 0x100u);
        EXPECT_EQ(parsed.result.highAddress, last + 15);
    }
}

TEST(ImageParser, EveryCharacterOfASixteenByteRecordIsChecked) {
    // Characters next to the digits' ranges, and ones that a test of a bit or two lets through.
    const char kNotDigits[] = {'/', ':',    '@',    'G',        '`',
                               'g', '\x10', '\x19', char(0xB0), char(0xC1)};
    for (const SixteenByteFormat& format : kSixteenByteFormats) {
        const std::string good = format.record(0x120, test::PatternBytes(16, 3));
        // Cycles through kNotDigits as the position advances, so different positions get different
        // bad characters; it restarts for each format.
        size_t next = 0;
        for (size_t at = format.firstDigit; at < good.size(); ++at) {
            std::string bad = good;
            bad[at] = kNotDigits[next++ % std::size(kNotDigits)];
            SCOPED_TRACE(testing::Message() << format.name << " character " << at << ": " << bad);
            const ParseResult result = Parse(AroundThirdLine(format, bad)).result;
            EXPECT_EQ(result.error, QelHEX_MALFORMED);
            EXPECT_EQ(result.line, 3u);
            EXPECT_EQ(result.fault, QelHEXFAULT_BAD_RECORD);
        }
    }
}

TEST(ImageParser, SixteenByteRecordsThatAreNotPlainDataAreReadAsTheirKind) {
    const auto data = test::PatternBytes(16, 5);
    const std::string s3 = SRecord(3, 0x130, data);
    std::string badSum = s3;
    // Index 12 is the first data digit: 'S', '3', two count digits and eight address digits come
    // before it.
    badSum[12] = badSum[12] == '0' ? '1' : '0';  // a data digit, checksum unchanged
    struct Case {
        const char* name;
        const SixteenByteFormat& format;
        std::string third;
        uint32_t error;
        uint32_t fault;
        uint8_t at0x130 = 0xFF;  // loaded texts: the image's byte at 0x130
    };
    // References into kSixteenByteFormats, which has static storage, so the reference members in
    // Case stay valid.
    const SixteenByteFormat& s = kSixteenByteFormats[0];
    const SixteenByteFormat& intel = kSixteenByteFormats[1];
    // Worked limits: 0x7FFFF1 + 16 ends at 0x800000, one past the space. 0xFFFFFFF8 + 16 wraps to
    // 0x8 in 32 bits, yet must still be refused. The count 0x15 = 4 address + 16 data + 1 checksum
    // byte, so "S316" is one too large. Base 0x007F gives 0x7F0000 + 0xFFF8 = 0x7FFFF8, and
    // sixteen bytes from there pass 0x800000. The S2 record starts at 0x12F, so its second byte
    // lands at 0x130. The Intel start record writes nothing, leaving 0x130 at 0xFF.
    const Case cases[] = {
        {"data changed without its checksum", s, badSum, QelHEX_CHECKSUM, QelHEXFAULT_NONE},
        {"running past 8 MiB", s, SRecord(3, 0x7FFFF1, data), QelHEX_ADDRESS, QelHEXFAULT_NONE},
        {"far beyond 8 MiB", s, SRecord(3, 0xFFFFFFF8, data), QelHEX_ADDRESS, QelHEXFAULT_NONE},
        {"a count one too large", s, "S316" + s3.substr(4), QelHEX_MALFORMED,
         QelHEXFAULT_BAD_RECORD},
        {"blanks before the line end", s, s3 + " ", QelOK, QelHEXFAULT_NONE, data[0]},
        {"a CR LF among LF lines", s, s3 + "\r", QelHEX_MALFORMED, QelHEXFAULT_LINE_END},
        {"an S2 record of seventeen bytes", s, SRecord(2, 0x12F, test::PatternBytes(17, 6)), QelOK,
         QelHEXFAULT_NONE, test::PatternBytes(17, 6)[1]},
        {"Intel start address of sixteen bytes, ignored", intel, IntelRecord(0x03, 0x130, data),
         QelOK, QelHEXFAULT_NONE},
        {"Intel base record of sixteen bytes", intel, IntelRecord(0x04, 0, data), QelHEX_MALFORMED,
         QelHEXFAULT_BAD_RECORD},
        {"Intel offset past 8 MiB after a base", intel,
         IntelRecord(0x04, 0, Bytes({0x00, 0x7F})) + "\n" + IntelRecord(0x00, 0xFFF8, data),
         QelHEX_ADDRESS, QelHEXFAULT_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed = Parse(AroundThirdLine(c.format, c.third));
        EXPECT_EQ(parsed.result.error, c.error);
        EXPECT_EQ(parsed.result.fault, c.fault);
        if (c.error != QelOK) {
            EXPECT_GE(parsed.result.line, 3u);
        } else {
            EXPECT_EQ(parsed.image[0x130], c.at0x130);
        }
    }
    // A sixteen-byte end record ends the text: the data after it is not part of the image.
    const Parsed ended = Parse(
        AroundThirdLine(intel, IntelRecord(0x01, 0, data) + "\n" + IntelRecord(0x00, 0x200, data)));
    ASSERT_EQ(ended.result.error, QelOK);
    EXPECT_EQ(ended.image[0x200], 0xFF);
    // 0x110 + 15 = 0x11F comes from the second record: the end record with data in the third line
    // ends the text, so the data record at 0x200 is never loaded.
    EXPECT_EQ(ended.result.highAddress, 0x11Fu);
}

// ---------------------------------------------------------------------------------------------
// Texts that fail, with their code.

struct FailCase {
    const char* name;
    std::string text;
    uint32_t error;
    uint32_t line;  // 0: not tied to a line
    // Defaults to none, so entries with a checksum, address or no-data error list only their code
    // and line.
    uint32_t fault = QelHEXFAULT_NONE;
};

// Short names that keep the case table's lines within width.
constexpr uint32_t kNotRecord = QelHEXFAULT_NOT_A_RECORD;
constexpr uint32_t kBadRecord = QelHEXFAULT_BAD_RECORD;
constexpr uint32_t kLineEnd = QelHEXFAULT_LINE_END;

// The record with its checksum replaced by "00" (none of the records used has a zero sum).
std::string WithoutChecksum(const std::string& record) {
    // Assumes the checksum is the record's last two characters, so it must be given a record
    // without its line end.
    return record.substr(0, record.size() - 2) + "00";
}

std::vector<FailCase> FailCases() {
    const auto d4 = Bytes({1, 2, 3, 4});
    const auto d2 = Bytes({1, 2});
    // As a linear base, 0x0080 gives 0x0080 * 65536 = 0x800000, the first address past the space.
    const auto seg = [](uint16_t v) { return Bytes({uint8_t(v >> 8), uint8_t(v)}); };
    const std::string rec = IntelRecord(0x00, 0x0010, d4);  // ":0400100001020304E2"
    const std::string s1 = SRecord(1, 0x10, d4);
    std::string badData = rec;
    badData[9] = '9';  // first data byte 01 -> 91, checksum unchanged
    std::string badS = s1;
    // Index 9 is the second digit of the first data byte ('S', '1', two count digits, four address
    // digits), so 01 becomes 09.
    badS[9] = '9';
    // A data record at 0x800001 is refused even when empty, unlike the empty one at 0x9000 in
    // LoadCases. 0x7FFFFE + 4 runs past the space. The 20 kept characters of the S3 record at
    // 0x800000 are 'S3', the count, the address and the data, so its address and its "00" checksum
    // are both wrong, and the address error is reported. Errors tied to no line carry 0. A count
    // that once matched does not end a text when more data follows. S5 and S6 count only S1 to S3
    // data records, never Intel ones.
    return {
        {"data byte changed without its checksum", badData + "\n" + kEof, QelHEX_CHECKSUM, 1},
        {"S-record data changed without its checksum", badS + "\n" + SRecord(9, 0, {}),
         QelHEX_CHECKSUM, 1},
        {"data record at 8 MiB",
         IntelRecord(0x04, 0, seg(0x0080)) + "\n" + IntelRecord(0x00, 0, d4) + "\n" + kEof,
         QelHEX_ADDRESS, 2},
        {"empty data record at 8 MiB",
         IntelRecord(0x04, 0, seg(0x0080)) + "\n" + IntelRecord(0x00, 1, {}) + "\n" + kEof,
         QelHEX_ADDRESS, 2},
        {"record straddling 8 MiB", SRecord(3, 0x7FFFFE, d4) + "\n" + SRecord(7, 0, {}),
         QelHEX_ADDRESS, 1},
        {"S3 address far beyond", SRecord(3, 0xFFFFFFF0, d4) + "\n" + SRecord(7, 0, {}),
         QelHEX_ADDRESS, 1},
        {"address checked before checksum",
         SRecord(3, 0x800000, d4).substr(0, 20) + "00\n" + SRecord(7, 0, {}), QelHEX_ADDRESS, 1},

        // Every record's checksum counts: a damaged base moves data, a damaged end cuts it.
        {"wrong checksum on a segment base record",
         WithoutChecksum(IntelRecord(0x02, 0, seg(0x1000))) + "\n" + rec + "\n" + kEof,
         QelHEX_CHECKSUM, 1},
        {"wrong checksum on a linear base record",
         rec + "\n" + WithoutChecksum(IntelRecord(0x04, 0, seg(0x0001))) + "\n" + rec + "\n" + kEof,
         QelHEX_CHECKSUM, 2},
        {"wrong checksum on the end-of-file record", rec + "\n:00000001FE\n", QelHEX_CHECKSUM, 2},
        {"wrong checksum on a linear start record",
         rec + "\n" + WithoutChecksum(IntelRecord(0x05, 0, d4)) + "\n" + kEof, QelHEX_CHECKSUM, 2},
        {"wrong checksum on a segment start record",
         rec + "\n" + WithoutChecksum(IntelRecord(0x03, 0, d4)) + "\n" + kEof, QelHEX_CHECKSUM, 2},
        {"wrong checksum on an unknown type",
         WithoutChecksum(IntelRecord(0x07, 0, d4)) + "\n" + kEof, QelHEX_CHECKSUM, 1},
        {"padding with a type is an end record with a wrong checksum", rec + "\n:0000000100\n",
         QelHEX_CHECKSUM, 2},
        {"wrong checksum on an S0 header",
         WithoutChecksum(SRecord(0, 0, d2)) + "\n" + s1 + "\n" + SRecord(9, 0, {}), QelHEX_CHECKSUM,
         1},
        {"wrong checksum on an S5 count",
         s1 + "\n" + WithoutChecksum(SRecord(5, 1, {})) + "\n" + SRecord(9, 0, {}), QelHEX_CHECKSUM,
         2},
        {"wrong checksum on an S7 termination", s1 + "\n" + WithoutChecksum(SRecord(7, 0, {})),
         QelHEX_CHECKSUM, 2},
        {"wrong checksum on an S8 termination", s1 + "\n" + WithoutChecksum(SRecord(8, 0, {})),
         QelHEX_CHECKSUM, 2},
        {"wrong checksum on an S9 termination", s1 + "\n" + WithoutChecksum(SRecord(9, 0, {})),
         QelHEX_CHECKSUM, 2},

        // Only blank lines are skipped: whatever else is no record could be data.
        {"comment line", "; made by hand\r\n" + rec + "\r\n" + kEof + "\r\n", QelHEX_MALFORMED, 1,
         kNotRecord},
        {"record shifted by a blank", rec + "\n " + rec + "\n" + kEof, QelHEX_MALFORMED, 2,
         kNotRecord},
        {"record shifted by a tab", "\t" + s1 + "\n" + SRecord(9, 0, {}), QelHEX_MALFORMED, 1,
         kNotRecord},
        {"damaged lead character", rec + "\n\n;" + rec.substr(1) + "\n" + kEof, QelHEX_MALFORMED, 3,
         kNotRecord},
        {"lower-case s", s1 + "\ns" + s1.substr(1) + "\n" + SRecord(9, 0, {}), QelHEX_MALFORMED, 2,
         kNotRecord},
        {"comment without line end at the end", rec + "\n; the end", QelHEX_MALFORMED, 2,
         kNotRecord},
        {"a NUL byte line", rec + "\n" + std::string(1, '\0') + "\n" + kEof, QelHEX_MALFORMED, 2,
         kNotRecord},

        {"non-hex digit in data", ":04001000010G0304E2\n" + kEof, QelHEX_MALFORMED, 1, kBadRecord},
        {"non-hex digit in count", ":0G00100001020304E2\n" + kEof, QelHEX_MALFORMED, 1, kBadRecord},
        {"non-hex digit in S count", "S1G7001001020304DE\n" + SRecord(9, 0, {}), QelHEX_MALFORMED,
         1, kBadRecord},
        {"count runs past the line", ":0500100001020304E2\n" + kEof, QelHEX_MALFORMED, 1,
         kBadRecord},
        {"count runs past the text", ":FF00100001020304E2\n", QelHEX_MALFORMED, 1, kBadRecord},
        {"count shorter than the line", ":0300100001020304E2\n" + kEof, QelHEX_MALFORMED, 1,
         kBadRecord},
        {"record cut short at the end", rec.substr(0, 12), QelHEX_MALFORMED, 1, kBadRecord},
        {"lone colon at the end", rec + "\n:", QelHEX_MALFORMED, 2, kBadRecord},
        {"lone S at the end", SRecord(1, 0, d4) + "\nS", QelHEX_MALFORMED, 2, kBadRecord},
        {"S with a letter as type", SRecord(1, 0, d4) + "\nSX03000000\n" + SRecord(9, 0, {}),
         QelHEX_MALFORMED, 2, kBadRecord},
        {"S1 count too small for the address", "S1020000FD\n" + SRecord(9, 0, {}), QelHEX_MALFORMED,
         1, kBadRecord},
        {"S3 count of zero", "S300\n" + SRecord(7, 0, {}), QelHEX_MALFORMED, 1, kBadRecord},
        {"segment record with one byte", IntelRecord(0x02, 0, Bytes({0x10})) + "\n" + kEof,
         QelHEX_MALFORMED, 1, kBadRecord},
        {"linear record with four bytes", IntelRecord(0x04, 0, d4) + "\n" + kEof, QelHEX_MALFORMED,
         1, kBadRecord},
        {"binary garbage after a colon", std::string(":\x00\xff\x10\x80\x01\x02", 7),
         QelHEX_MALFORMED, 1, kBadRecord},
        {"end record cut short", rec + "\n:000000", QelHEX_MALFORMED, 2, kBadRecord},

        {"CR-only line ends", rec + "\r" + rec + "\r" + kEof + "\r", QelHEX_MALFORMED, 1, kLineEnd},
        {"CR-only after a blank line", " \r" + rec + "\r" + kEof + "\r", QelHEX_MALFORMED, 1,
         kLineEnd},
        {"LF CR line ends", rec + "\n\r" + rec + "\n\r" + kEof, QelHEX_MALFORMED, 2, kLineEnd},
        {"mixed LF and CR LF", rec + "\n" + rec + "\r\n" + kEof, QelHEX_MALFORMED, 2, kLineEnd},
        {"mixed CR LF and LF in a blank line", rec + "\r\n \n" + kEof, QelHEX_MALFORMED, 2,
         kLineEnd},

        // The end of the text must be marked: an end record, or an S5/S6 count that matches.
        {"no end record", rec + "\n", QelHEX_MALFORMED, 0, QelHEXFAULT_NO_INTEL_END},
        {"no end record, no line end", rec, QelHEX_MALFORMED, 0, QelHEXFAULT_NO_INTEL_END},
        {"no end record after blank lines", rec + "\n\n  \n", QelHEX_MALFORMED, 0,
         QelHEXFAULT_NO_INTEL_END},
        {"empty text", "", QelHEX_MALFORMED, 0, QelHEXFAULT_NO_INTEL_END},
        {"S-records without count or termination", SRecord(0, 0, d2) + "\n" + s1 + "\n",
         QelHEX_MALFORMED, 0, QelHEXFAULT_NO_SREC_END},
        {"more data after the count", s1 + "\n" + SRecord(5, 1, {}) + "\n" + s1 + "\n",
         QelHEX_MALFORMED, 0, QelHEXFAULT_NO_SREC_END},
        {"count short by one record",
         s1 + "\n" + SRecord(1, 0x20, d4) + "\n" + SRecord(5, 1, {}) + "\n", QelHEX_MALFORMED, 3,
         QelHEXFAULT_SREC_COUNT},
        {"count one too many", s1 + "\n" + SRecord(6, 2, {}), QelHEX_MALFORMED, 2,
         QelHEXFAULT_SREC_COUNT},
        {"wrong count before a termination",
         SRecord(0, 0, d2) + "\n" + s1 + "\n" + SRecord(5, 3, {}) + "\n" + SRecord(9, 0, {}),
         QelHEX_MALFORMED, 3, QelHEXFAULT_SREC_COUNT},
        {"count does not count Intel data records",
         rec + "\n" + s1 + "\n" + SRecord(5, 2, {}) + "\n", QelHEX_MALFORMED, 3,
         QelHEXFAULT_SREC_COUNT},

        {"only an end record", kEof + "\n", QelHEX_NO_DATA, 0},
        {"only padding and empty data", ":0000000000\n" + IntelRecord(0, 0x10, {}) + "\n" + kEof,
         QelHEX_NO_DATA, 0},
        {"S header and termination only", SRecord(0, 0, d2) + "\n" + SRecord(9, 0x100, {}),
         QelHEX_NO_DATA, 0},
        {"S header and a count of none", SRecord(0, 0, d2) + "\n" + SRecord(5, 0, {}),
         QelHEX_NO_DATA, 0},
    };
}

TEST(ImageParser, RefusesTheseTextsWithTheirCodeLineAndFault) {
    // EXPECT rather than ASSERT, so every case is checked and reported even when an earlier one
    // fails.
    for (const FailCase& c : FailCases()) {
        SCOPED_TRACE(c.name);
        const ParseResult result = Parse(c.text).result;
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.line, c.line);
        EXPECT_EQ(result.fault, c.fault);
    }
}

// Count records are as wide as their address field: S5 counts 65536 records as 0.
TEST(ImageParser, CountsWiderThanTheirFieldCompareModuloTheField) {
    std::string records = SRecord(1, 0x10, Bytes({1})) + "\n";
    for (uint32_t i = 1; i < 65537; ++i) records += SRecord(1, 0x10, {}) + "\n";
    EXPECT_EQ(Parse(records + SRecord(5, 1, {})).result.error, QelOK);
    EXPECT_EQ(Parse(records + SRecord(6, 65537, {})).result.error, QelOK);
    const ParseResult wrong = Parse(records + SRecord(6, 1, {})).result;
    EXPECT_EQ(wrong.error, QelHEX_MALFORMED);
    EXPECT_EQ(wrong.fault, QelHEXFAULT_SREC_COUNT);
    EXPECT_EQ(wrong.line, 65538u);
}

TEST(ImageParser, StopsBeforeTheNextRecordWhenAsked) {
    const std::string text = IntelRecord(0x00, 0, Bytes({1})) + "\n" + kEof;
    std::vector<uint8_t> image(kImageBufferSize, 0xFF);
    // Raised before the call, so the parser must stop before its first record, report `stopped`
    // and leave byte 0 at the 0xFF it was given.
    const std::atomic<bool> stop{true};
    const ParseResult result = ParseImageText(
        std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), image, stop);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(image[0], 0xFF);
}

// A load parses the text while it is still being read. Whatever the slices, the outcome is the
// whole text's, and nothing beyond what has arrived is read: the bytes not yet arrived are line
// ends, which would cut any record that reached into them. `parsed` keeps its image from one
// call to the next: a fresh 8 MiB image per slicing would make the test slow under sanitizers.
void ParseInSlices(const std::string& text, size_t slice, Parsed& parsed) {
    // Pre-filled with line ends, so bytes not yet copied in can end a record but never complete
    // one.
    std::vector<uint8_t> arriving(text.size(), '\n');
    // Reset to the same fill as Parse, so the sliced image can be compared with the whole text's
    // byte for byte.
    parsed.image.assign(kImageBufferSize, 0);
    std::memset(parsed.image.data(), 0xFF, kAddressSpace);
    const std::atomic<bool> stop{false};
    // The parser keeps references to `arriving` and the image across every Advance and Finish call
    // below.
    ImageTextParser parser(arriving, parsed.image);
    for (size_t arrived = 0; arrived < text.size();) {
        const size_t next = std::min(text.size(), arrived + slice);
        std::copy(text.begin() + arrived, text.begin() + next, arriving.begin() + arrived);
        arrived = next;
        // Advance is told how many bytes have arrived so far; once it returns false, no more
        // slices are fed.
        if (!parser.Advance(arrived, stop)) break;
    }
    // The whole text is in place before Finish, even when the loop broke off early.
    std::copy(text.begin(), text.end(), arriving.begin());
    parsed.result = parser.Finish(stop);
}

// Every load and fail text goes through slices of 1, 2, 5, 17 and 4096 bytes. The last is larger
// than most texts, so they arrive at once, while 1 splits every record at each character. `sliced`
// is reused to avoid a fresh buffer per run.
TEST(ImageParser, TextArrivingInSlicesGivesTheWholeTextsOutcome) {
    std::vector<std::string> texts;
    for (const LoadCase& c : LoadCases()) texts.push_back(c.text);
    for (const FailCase& c : FailCases()) texts.push_back(c.text);
    Parsed sliced;
    for (const std::string& text : texts) {
        const Parsed whole = Parse(text);
        for (size_t slice : {size_t(1), size_t(2), size_t(5), size_t(17), size_t(4096)}) {
            SCOPED_TRACE(testing::Message() << "slice " << slice << ": " << text);
            ParseInSlices(text, slice, sliced);
            EXPECT_EQ(sliced.result.error, whole.result.error);
            EXPECT_EQ(sliced.result.line, whole.result.line);
            EXPECT_EQ(sliced.result.fault, whole.result.fault);
            EXPECT_EQ(sliced.result.lowAddress, whole.result.lowAddress);
            EXPECT_EQ(sliced.result.highAddress, whole.result.highAddress);
            EXPECT_TRUE(sliced.image == whole.image);
        }
    }
}

TEST(ImageParser, RefusesEveryCutThroughAValidText) {
    // Every cut through a valid file ends inside a record or before the end record.
    const std::string whole = IntelRecord(0x00, 0, Bytes({1, 2, 3, 4})) + "\n" + kEof + "\n";
    // Cuts run from 1 to size - 2; at size - 1 only the final LF is missing, and an end record
    // without a line end still loads. Each shorter prefix lacks a whole end record or cuts a
    // record.
    for (size_t cut = 1; cut + 1 < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(Parse(whole.substr(0, cut)).result.error, QelHEX_MALFORMED);
    }
    // S-records that end with their count: only the count whole marks the end.
    const std::string counted = SRecord(1, 0, Bytes({1, 2, 3, 4})) + "\n" + SRecord(5, 1, {});
    // Every proper prefix fails, even one that cuts only the S5 count's checksum; only the whole
    // count marks the end, as the check after the loop confirms.
    for (size_t cut = 1; cut < counted.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(Parse(counted.substr(0, cut)).result.error, QelHEX_MALFORMED);
    }
    EXPECT_EQ(Parse(counted).result.error, QelOK);
}

}  // namespace
}  // namespace qel::files
