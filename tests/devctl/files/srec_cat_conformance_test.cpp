// Loads agree with srec_cat, the reference converter of these formats, when it is installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "devctl/files/image_text_encoder.h"
#include "devctl/files/recording_window.h"
#include "devctl/files/temp_dir.h"
#include "devctl/qel.h"

namespace qel::test {
namespace {

bool SrecCatAvailable() {
    // std::system returns 0 only if the shell ran srec_cat and it exited with status 0; its output
    // is discarded.
    return std::system("srec_cat -version >/dev/null 2>&1") == 0;
}

std::string RunAndCapture(const std::string& command) {
    std::string output;
    // If popen fails, the output stays empty; fread returns 0 at end of stream or on error, which
    // ends the loop.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file in binary; a missing file gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Loaded {
    std::vector<uint8_t> image;  // addresses 0..HighAddress
    uint32_t low = 0, high = 0;
    uint16_t checksum = 0;
};

// Opens the file through the exported loader and treats the first message posted to the window as
// the end of the load; unless LoadResult is 1, the fields stay zero and the image stays empty.
Loaded LoadThroughExports(const std::string& path) {
    RecordingWindow window;
    HexLoadContext* context = QelHexOpen(path.c_str(), &window, QelWM_HEX_NOTIFY, nullptr, 0, 0);
    Loaded loaded;
    EXPECT_NE(context, nullptr);
    if (context == nullptr) return loaded;
    window.WaitFor(1);
    EXPECT_EQ(QelHexGetProg(context)->ErrorCode, 0u);
    if (context->LoadResult == 1) {
        loaded.low = context->LowAddress;
        loaded.high = context->HighAddress;
        loaded.checksum = context->ImageChecksum;
        // HighAddress + 1 bytes from address 0, so bytes below LowAddress are included, as in
        // srec_cat's binary filled from 0.
        loaded.image.assign(context->Image, context->Image + context->HighAddress + 1);
    }
    QelHexClose(context);
    return loaded;
}

// srec_cat's view of the same file: the bytes from address 0 with holes as 0xFF, and the data
// range that srec_info reports.
Loaded ConvertWithSrecCat(const std::string& path, const char* format, const TempDir& dir) {
    Loaded converted;
    // srec_info prints each data range as hexadecimal "low - high"; the path is single-quoted for
    // the shell.
    const std::string info = RunAndCapture("srec_info '" + path + "' " + format + " 2>/dev/null");
    static const std::regex kRange("([0-9A-F]+) - ([0-9A-F]+)");
    for (auto it = std::sregex_iterator(info.begin(), info.end(), kRange);
         it != std::sregex_iterator(); ++it) {
        // An iterator equal to a fresh one over the same text is at the first match, so low comes
        // from the first range and high from the last; ranges 0123 - 024E and 8000 - 8004 give low
        // 0x123 and high 0x8004.
        if (it == std::sregex_iterator(info.begin(), info.end(), kRange))
            converted.low = uint32_t(std::stoul((*it)[1], nullptr, 16));
        converted.high = uint32_t(std::stoul((*it)[2], nullptr, 16));
    }
    const std::string bin = dir.PathOf("converted.bin");
    // "-fill 0xFF 0 high+1" fills every hole in [0, high] with 0xFF, so the binary starts at
    // address 0, like the loader's image.
    const std::string command = "srec_cat '" + path + "' " + format + " -fill 0xFF 0 " +
                                std::to_string(converted.high + 1) + " -o '" + bin + "' -binary";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    converted.image = ReadBytes(bin);
    uint32_t sum = 0;
    for (uint32_t a = converted.low; a <= converted.high && a < converted.image.size(); ++a)
        sum += converted.image[a];
    // The same rule as the loader's checksum: zero minus the byte sum over low..high, kept to 16
    // bits; the size bound stops the sum at a shorter binary.
    converted.checksum = uint16_t(0 - sum);
    return converted;
}

struct File {
    std::string path;
    const char* format;  // srec_cat's name of it
};

void ExpectAllAgreeWithSrecCat(const std::vector<File>& files, const TempDir& dir) {
    ASSERT_FALSE(files.empty());
    // The first file's load is the reference for every other file, so all encodings of one block
    // set must agree with each other, not only with srec_cat.
    const Loaded first = LoadThroughExports(files.front().path);
    for (const File& file : files) {
        SCOPED_TRACE(file.path);
        const Loaded ours = LoadThroughExports(file.path);
        const Loaded theirs = ConvertWithSrecCat(file.path, file.format, dir);
        EXPECT_EQ(ours.low, theirs.low);
        EXPECT_EQ(ours.high, theirs.high);
        EXPECT_EQ(ours.checksum, theirs.checksum);
        EXPECT_TRUE(ours.image == theirs.image);
        EXPECT_TRUE(ours.image == first.image);
        EXPECT_EQ(ours.checksum, first.checksum);
    }
}

// Our encodings of the blocks, and srec_cat's own rewrites of the first one.
std::vector<File> WriteEncodings(const std::vector<DataBlock>& blocks, bool withS1AndType02,
                                 const TempDir& dir) {
    // linear.hex has to stay first, because every srec_cat rewrite below is made from
    // files.front() read as Intel HEX.
    std::vector<File> files = {
        {dir.Write("linear.hex", IntelHexText(blocks, IntelBase::Linear)), "-intel"},
        {dir.Write("s2.mot", SRecordText(blocks, 3)), "-motorola"},
        {dir.Write("s3.mot", SRecordText(blocks, 4, 32, "\n")), "-motorola"},
    };
    // Segment bases and S1 records cannot reach addresses as high as 0x7FFFC0, so they are written
    // only for images whose addresses are small enough.
    if (withS1AndType02) {
        files.push_back(
            {dir.Write("segment.hex", IntelHexText(blocks, IntelBase::Segment)), "-intel"});
        files.push_back({dir.Write("s1.mot", SRecordText(blocks, 2)), "-motorola"});
    }
    struct Rewrite {
        const char* name;
        const char* options;
        const char* format;
        bool needsSmallAddresses;
    };
    // srec_cat ends S-records with a termination record only when it knows a start address;
    // without one the file ends with the S5/S6 count of its data records.
    constexpr Rewrite kRewrites[] = {
        {"srec-s1-count.mot", "-motorola -address-length=2", "-motorola", true},
        {"srec-s3-count.mot", "-motorola -address-length=4 -obs=16", "-motorola", false},
        {"srec-linear.hex", "-intel -address-length=4", "-intel", false},
        {"srec-segment.hex", "-intel -address-length=3", "-intel", true},
        {"srec-s1.mot", "-motorola -address-length=2 -execution-start-address=0", "-motorola",
         true},
        {"srec-s2.mot", "-motorola -address-length=3 -execution-start-address=0", "-motorola",
         false},
        {"srec-s3.mot", "-motorola -address-length=4 -obs=16 -execution-start-address=0",
         "-motorola", false},
    };
    for (const Rewrite& r : kRewrites) {
        // Rewrites that need 16-bit or segment addressing are skipped for wide images for the same
        // reason.
        if (r.needsSmallAddresses && !withS1AndType02) continue;
        const std::string out = dir.PathOf(r.name);
        const std::string command =
            "srec_cat '" + files.front().path + "' -intel -o '" + out + "' " + r.options;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        files.push_back({out, r.format});
    }
    return files;
}

TEST(SrecCatConformance, SmallImageInEveryEncoding) {
    if (!SrecCatAvailable()) GTEST_SKIP() << "srec_cat not installed (Debian package srecord)";
    TempDir dir;
    // The blocks leave holes, and the last one ends exactly at 0xFFFF, the top of the 16-bit
    // address range.
    const std::vector<DataBlock> blocks = {
        {0x0123, PatternBytes(300, 1)},
        {0x8000, PatternBytes(5, 2)},
        {0xFFF0, PatternBytes(16, 3)},
    };
    ExpectAllAgreeWithSrecCat(WriteEncodings(blocks, true, dir), dir);
}

TEST(SrecCatConformance, WideImageWithLinearBasesAndLongAddresses) {
    if (!SrecCatAvailable()) GTEST_SKIP() << "srec_cat not installed (Debian package srecord)";
    TempDir dir;
    // The first block runs from 0x1FFF8 to 0x2001F across a 64 KiB boundary, so a record must
    // split there and a new base follows; the last block ends at 0x7FFFFF.
    const std::vector<DataBlock> blocks = {
        {0x1FFF8, PatternBytes(40, 4)},
        {0x345678, PatternBytes(1000, 5)},
        {0x7FFFC0, PatternBytes(64, 6)},
    };
    ExpectAllAgreeWithSrecCat(WriteEncodings(blocks, false, dir), dir);
}

struct Refusal {
    uint32_t error = 0;
    HexLoadFault fault{};
};

// Loads a file that is expected to fail and returns the progress error code together with the
// fault details the loader reports.
Refusal RefusalOf(const std::string& path) {
    RecordingWindow window;
    HexLoadContext* context = QelHexOpen(path.c_str(), &window, QelWM_HEX_NOTIFY, nullptr, 0, 0);
    Refusal refusal;
    EXPECT_NE(context, nullptr);
    if (context == nullptr) return refusal;
    window.WaitFor(1);
    refusal.error = QelHexGetProg(context)->ErrorCode;
    QelHexGetFault(context, &refusal.fault);
    QelHexClose(context);
    return refusal;
}

// The file as lines, and back.
std::vector<std::string> LinesOf(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Rejoins the lines with LF only; any CR that getline left at a line end is kept.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// A binary converted without a start address ends with its count record: S5 below 65536 data
// records, S6 above. Such files load as srec_cat reads them; one data line less is refused at
// the count.
TEST(SrecCatConformance, FilesEndingWithTheirCountRecord) {
    if (!SrecCatAvailable()) GTEST_SKIP() << "srec_cat not installed (Debian package srecord)";
    TempDir dir;
    struct Case {
        const char* name;
        size_t size;
        const char* options;
        char countType;
    };
    const Case cases[] = {
        {"fw", 3000, "-motorola", '5'},
        {"wide", 70000 * 16 + 5, "-motorola -address-length=4 -obs=16", '6'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = PatternBytes(c.size, 9);
        const std::string bin =
            dir.Write(std::string(c.name) + ".bin", std::string(bytes.begin(), bytes.end()));
        const std::string mot = dir.PathOf(std::string(c.name) + ".s19");
        const std::string command =
            "srec_cat '" + bin + "' -binary -offset 0x1234 -o '" + mot + "' " + c.options;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::vector<std::string> lines = LinesOf(mot);
        ASSERT_GE(lines.size(), 3u);
        // The rest of the case depends on srec_cat ending the file with a count record of the
        // expected type rather than a termination record.
        ASSERT_EQ(lines.back().substr(0, 2), std::string("S") + c.countType);

        const Loaded ours = LoadThroughExports(mot);
        const Loaded theirs = ConvertWithSrecCat(mot, "-motorola", dir);
        EXPECT_EQ(ours.low, 0x1234u);
        EXPECT_EQ(ours.high, 0x1234u + c.size - 1);
        EXPECT_EQ(ours.checksum, theirs.checksum);
        EXPECT_TRUE(ours.image == theirs.image);

        // Index 2 lies past the first two lines, so it falls among the data records while the
        // count record still states the original total.
        lines.erase(lines.begin() + 2);  // one data record lost
        const Refusal lost = RefusalOf(dir.Write("lost.s19", Joined(lines)));
        EXPECT_EQ(lost.error, QelHEX_MALFORMED);
        EXPECT_EQ(lost.fault.Reason, QelHEXFAULT_SREC_COUNT);
        // The fault is reported on the count record, now the last of lines.size() lines, so Line
        // counts from 1.
        EXPECT_EQ(lost.fault.Line, lines.size());
        // With neither the count record nor any termination record left, the loader must report a
        // missing end record.
        lines.pop_back();  // no count record either
        const Refusal cut = RefusalOf(dir.Write("cut.s19", Joined(lines)));
        EXPECT_EQ(cut.error, QelHEX_MALFORMED);
        EXPECT_EQ(cut.fault.Reason, QelHEXFAULT_NO_SREC_END);
    }
}

}  // namespace
}  // namespace qel::test
