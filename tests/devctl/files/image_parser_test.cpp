// Parsing of Intel HEX and S-record texts into the flat image.
#include "files/image_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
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

Parsed Parse(const std::string& text) {
    // A buffer of exactly the text's size, so that AddressSanitizer sees any read past it.
    const std::vector<uint8_t> exact(text.begin(), text.end());
    Parsed parsed{{}, std::vector<uint8_t>(kImageBufferSize, 0)};
    std::fill_n(parsed.image.begin(), kAddressSpace, 0xFF);
    const std::atomic<bool> stop{false};
    parsed.result = ParseImageText(exact, parsed.image, stop);
    return parsed;
}

std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> list) {
    return list;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
    return text;
}

const std::string kEof = IntelRecord(0x01, 0, {});

// ---------------------------------------------------------------------------------------------
// One data set in every encoding gives one image.

struct Encoding {
    const char* name;
    std::string (*encode)(const std::vector<DataBlock>&);
};

const Encoding kEncodings[] = {
    {"intel-type02", [](const auto& b) { return test::IntelHexText(b, IntelBase::Segment); }},
    {"intel-type04", [](const auto& b) { return test::IntelHexText(b, IntelBase::Linear); }},
    {"intel-type04-lf-32",
     [](const auto& b) { return test::IntelHexText(b, IntelBase::Linear, 32, "\n"); }},
    {"s1", [](const auto& b) { return test::SRecordText(b, 2); }},
    {"s2", [](const auto& b) { return test::SRecordText(b, 3, 255 - 4, "\n"); }},
    {"s3", [](const auto& b) { return test::SRecordText(b, 4, 7); }},
};

TEST(ImageParser, EveryEncodingOfOneDataSetGivesTheSameImageAndRange) {
    // Below 64 KiB so that S1 records can carry it; holes between the blocks stay 0xFF.
    const std::vector<DataBlock> blocks = {
        {0x0100, test::PatternBytes(300, 1)},
        {0x1FF8, test::PatternBytes(17, 2)},
        {0xFF00, test::PatternBytes(256, 3)},
    };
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

TEST(ImageParser, WideImagesLoadAlikeWithLinearBasesAndThreeAndFourByteAddresses) {
    const std::vector<DataBlock> blocks = {
        {0x0FFF0, test::PatternBytes(64, 4)},    // crosses a 64 KiB boundary
        {0x7FFF00, test::PatternBytes(256, 5)},  // ends on the last address
    };
    const std::string texts[] = {test::IntelHexText(blocks, IntelBase::Linear),
                                 test::SRecordText(blocks, 3), test::SRecordText(blocks, 4)};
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
    uint32_t low, high;
};

std::vector<LoadCase> LoadCases() {
    const auto d4 = Bytes({0xDE, 0xAD, 0xBE, 0xEF});
    const auto seg = [](uint16_t v) { return Bytes({uint8_t(v >> 8), uint8_t(v)}); };
    const std::string rec = IntelRecord(0x00, 0x0010, d4);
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
        {"wrong checksum on a base record is not checked",
         IntelRecord(0x02, 0, seg(0x1000)).substr(0, 13) + "00\n" + rec + "\n" + kEof, 0x10010, d4,
         0x10010, 0x10013},
        {"blank LF lines do not swallow the next record", "\n" + rec + "\n\n\n" + kEof, 0x10, d4,
         0x10, 0x13},
        {"comment lines and blank CRLF lines",
         "; made by hand\r\n\r\n" + rec + "\r\n" + kEof + "\r\n", 0x10, d4, 0x10, 0x13},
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
        {"S5, S6 and S4 ignored, S9 start address does not widen the range",
         SRecord(5, 1, {}) + "\n" + SRecord(6, 1, {}) + "\n" + SRecord(4, 0, {}) + "\n" +
             SRecord(1, 0x2000, d4) + "\n" + SRecord(9, 0x0000, {}) + "\n",
         0x2000, d4, 0x2000, 0x2003},
        {"last address of the space", SRecord(3, 0x7FFFFC, d4) + "\n" + SRecord(7, 0, {}), 0x7FFFFC,
         d4, 0x7FFFFC, 0x7FFFFF},
        {"records mixed from both formats", SRecord(1, 0x40, d4) + "\n" + rec + "\n" + kEof, 0x40,
         d4, 0x10, 0x43},
    };
}

TEST(ImageParser, LoadsTheseTexts) {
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
    const Parsed parsed = Parse(IntelRecord(0x00, 0x0010, Bytes({1, 2})) + "\n" + kEof);
    ASSERT_EQ(parsed.result.error, QelOK);
    EXPECT_EQ(parsed.image[0x0F], 0xFF);
    EXPECT_EQ(parsed.image[0x12], 0xFF);
    EXPECT_TRUE(std::all_of(parsed.image.begin() + kAddressSpace, parsed.image.end(),
                            [](uint8_t b) { return b == 0; }));
}

// ---------------------------------------------------------------------------------------------
// Texts that fail, with their code.

struct FailCase {
    const char* name;
    std::string text;
    uint32_t error;
};

std::vector<FailCase> FailCases() {
    const auto d4 = Bytes({1, 2, 3, 4});
    const auto d2 = Bytes({1, 2});
    const auto seg = [](uint16_t v) { return Bytes({uint8_t(v >> 8), uint8_t(v)}); };
    const std::string rec = IntelRecord(0x00, 0x0010, d4);  // ":0400100001020304E2"
    std::string badData = rec;
    badData[9] = '9';  // first data byte 01 -> 91, checksum unchanged
    std::string badS = SRecord(1, 0x10, d4);
    badS[9] = '9';
    return {
        {"data byte changed without its checksum", badData + "\n" + kEof, QelHEX_CHECKSUM},
        {"S-record data changed without its checksum", badS + "\n" + SRecord(9, 0, {}),
         QelHEX_CHECKSUM},
        {"data record at 8 MiB",
         IntelRecord(0x04, 0, seg(0x0080)) + "\n" + IntelRecord(0x00, 0, d4) + "\n" + kEof,
         QelHEX_ADDRESS},
        {"empty data record at 8 MiB",
         IntelRecord(0x04, 0, seg(0x0080)) + "\n" + IntelRecord(0x00, 1, {}) + "\n" + kEof,
         QelHEX_ADDRESS},
        {"record straddling 8 MiB", SRecord(3, 0x7FFFFE, d4) + "\n" + SRecord(7, 0, {}),
         QelHEX_ADDRESS},
        {"S3 address far beyond", SRecord(3, 0xFFFFFFF0, d4) + "\n" + SRecord(7, 0, {}),
         QelHEX_ADDRESS},
        {"address checked before checksum",
         SRecord(3, 0x800000, d4).substr(0, 20) + "00\n" + SRecord(7, 0, {}), QelHEX_ADDRESS},
        {"non-hex digit in data", ":04001000010G0304E2\n" + kEof, QelHEX_MALFORMED},
        {"non-hex digit in count", ":0G00100001020304E2\n" + kEof, QelHEX_MALFORMED},
        {"non-hex digit in S count", "S1G7001001020304DE\n" + SRecord(9, 0, {}), QelHEX_MALFORMED},
        {"count runs past the line", ":0500100001020304E2\n" + kEof, QelHEX_MALFORMED},
        {"count runs past the text", ":FF00100001020304E2\n", QelHEX_MALFORMED},
        {"count shorter than the line", ":0300100001020304E2\n" + kEof, QelHEX_MALFORMED},
        {"record cut short at the end", rec.substr(0, 12), QelHEX_MALFORMED},
        {"lone colon at the end", rec + "\n:", QelHEX_MALFORMED},
        {"lone S at the end", SRecord(1, 0, d4) + "\nS", QelHEX_MALFORMED},
        {"S with a letter as type", SRecord(1, 0, d4) + "\nSX03000000\n" + SRecord(9, 0, {}),
         QelHEX_MALFORMED},
        {"S1 count too small for the address", "S1020000FD\n" + SRecord(9, 0, {}),
         QelHEX_MALFORMED},
        {"S3 count of zero", "S300\n" + SRecord(7, 0, {}), QelHEX_MALFORMED},
        {"segment record with one byte", IntelRecord(0x02, 0, Bytes({0x10})) + "\n" + kEof,
         QelHEX_MALFORMED},
        {"linear record with four bytes", IntelRecord(0x04, 0, d4) + "\n" + kEof, QelHEX_MALFORMED},
        {"no end record", rec + "\n", QelHEX_MALFORMED},
        {"no end record, no line end", rec, QelHEX_MALFORMED},
        {"no end record after a comment", rec + "\n; the end\n", QelHEX_MALFORMED},
        {"comment without line end at the end", rec + "\n; the end", QelHEX_MALFORMED},
        {"CR-only line ends", rec + "\r" + rec + "\r" + kEof + "\r", QelHEX_MALFORMED},
        {"CR-only after a comment", "; made by hand\r" + rec + "\r" + kEof + "\r",
         QelHEX_MALFORMED},
        {"LF CR line ends", rec + "\n\r" + rec + "\n\r" + kEof, QelHEX_MALFORMED},
        {"mixed LF and CR LF", rec + "\n" + rec + "\r\n" + kEof, QelHEX_MALFORMED},
        {"mixed CR LF and LF in a comment", rec + "\r\n;x\n" + kEof, QelHEX_MALFORMED},
        {"binary garbage after a colon", std::string(":\x00\xff\x10\x80\x01\x02", 7),
         QelHEX_MALFORMED},
        {"end record cut short", rec + "\n:000000", QelHEX_MALFORMED},
        {"only an end record", kEof + "\n", QelHEX_NO_DATA},
        {"only padding and empty data", ":0000000000\n" + IntelRecord(0, 0x10, {}) + "\n" + kEof,
         QelHEX_NO_DATA},
        {"S header and termination only", SRecord(0, 0, d2) + "\n" + SRecord(9, 0x100, {}),
         QelHEX_NO_DATA},
        {"empty text", "", QelHEX_MALFORMED},
    };
}

TEST(ImageParser, RefusesTheseTextsWithTheirCode) {
    for (const FailCase& c : FailCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parse(c.text).result.error, c.error);
    }
}

TEST(ImageParser, StopsBeforeTheNextRecordWhenAsked) {
    const std::string text = IntelRecord(0x00, 0, Bytes({1})) + "\n" + kEof;
    std::vector<uint8_t> image(kImageBufferSize, 0xFF);
    const std::atomic<bool> stop{true};
    const ParseResult result = ParseImageText(
        std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), image, stop);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(image[0], 0xFF);
}

TEST(ImageParser, RefusesEveryCutThroughAValidText) {
    // Every cut through a valid file ends inside a record or before the end record.
    const std::string whole = IntelRecord(0x00, 0, Bytes({1, 2, 3, 4})) + "\n" + kEof + "\n";
    for (size_t cut = 1; cut + 1 < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(Parse(whole.substr(0, cut)).result.error, QelHEX_MALFORMED);
    }
}

}  // namespace
}  // namespace qel::files
