// The file commands' plain steps: S-record lines of uploads and read-backs stay inside the data
// and the buffer, the socket choice offers fitted sockets only, the template firmware is found
// where the package puts it, and the checksum display's size cases against CRCs computed here.
#include <commands/checksum_display.h>
#include <commands/checksums.h>
#include <commands/read_back.h>
#include <commands/srecord_writer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "firmware_template.h"
#include "socket_choice.h"

namespace qelshell {
namespace {

namespace fs = std::filesystem;

struct Line {
    uint32_t address;
    std::vector<uint8_t> data;
};

// The S3 lines of a text, each with its address and data.
std::vector<Line> S3Lines(const std::string& text) {
    std::vector<Line> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("S3", 0) != 0) continue;
        Line parsed;
        parsed.address = uint32_t(std::stoul(line.substr(4, 8), nullptr, 16));
        for (size_t i = 12; i + 4 <= line.size(); i += 2)  // the checksum and CR stay out
            parsed.data.push_back(uint8_t(std::stoul(line.substr(i, 2), nullptr, 16)));
        lines.push_back(parsed);
    }
    return lines;
}

// The upload buffer holds the image from address 0: byte a is (a % 0x7F) + 1 for the uploaded
// bytes and 0xAA beyond them (an earlier, longer upload): a line at address a shows byte a, and
// no line shows 0xAA.
TEST(UploadedImageText, LinesStayInsideTheUploadedBytes) {
    struct Case {
        uint32_t start, length;
        std::vector<uint32_t> addresses;
        size_t lastDataBytes;  // of the last line, from the upload; the rest is 0xFF
    };
    const Case cases[] = {
        {0, 0x20, {0x00, 0x10}, 16},
        {0, 0x25, {0x00, 0x10, 0x20}, 5},
        {0x10, 0x25, {0x10, 0x20}, 5},  // starts at 0x10: its first line is bytes 0x10..0x1F
        {0x30, 0x25, {}, 0},            // starts beyond its length: nothing but the end line
        {0, 0, {}, 0},
    };
    auto buffer = std::make_unique<uint8_t[]>(QelUPLOAD_BUFFER_SIZE);
    for (const Case& c : cases) {
        std::memset(buffer.get(), 0xAA, 0x1000);
        for (uint32_t a = 0; a < c.length; ++a) buffer[a] = uint8_t(a % 0x7F + 1);
        auto session = std::make_unique<SessionBlock>();
        session->UploadBuffer = buffer.get();
        session->ImageStartAddress = c.start;
        session->ImageLength = c.length;
        const std::string text = qel::commands::UploadedImageText(*session);
        const std::vector<Line> lines = S3Lines(text);
        ASSERT_EQ(lines.size(), c.addresses.size()) << c.start << "+" << c.length;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].address, c.addresses[i]);
            ASSERT_EQ(lines[i].data.size(), 16u);
            const size_t real = i + 1 == lines.size() ? c.lastDataBytes : 16;
            for (size_t k = 0; k < 16; ++k) {
                const uint32_t a = lines[i].address + uint32_t(k);
                EXPECT_EQ(lines[i].data[k], k < real ? uint8_t(a % 0x7F + 1) : 0xFF)
                    << c.start << "+" << c.length << " line " << i;
            }
        }
        EXPECT_TRUE(text.ends_with("S70500000F10DB\r\n"));
    }
}

// A length beyond the buffer (a writer's word is untrusted) stops at the buffer's end.
TEST(UploadedImageText, ALengthBeyondTheBufferStopsAtItsEnd) {
    auto buffer = std::make_unique<uint8_t[]>(QelUPLOAD_BUFFER_SIZE);
    auto session = std::make_unique<SessionBlock>();
    session->UploadBuffer = buffer.get();
    session->ImageLength = 0xFFFFFFF0;
    const std::vector<Line> lines = S3Lines(qel::commands::UploadedImageText(*session));
    ASSERT_EQ(lines.size(), QelUPLOAD_BUFFER_SIZE / 16);
    EXPECT_EQ(lines.back().address, QelUPLOAD_BUFFER_SIZE - 16);

    session->UploadBuffer = nullptr;  // no buffer: no text to save
    EXPECT_EQ(qel::commands::UploadedImageText(*session), "");
}

TEST(ReadBackText, LinesNeverReadPastTheRangeOrTheReadBuffer) {
    auto buffer = std::make_unique<uint8_t[]>(QelREAD_BUFFER_SIZE);
    std::memset(buffer.get(), 0x22, QelREAD_BUFFER_SIZE);
    std::vector<Line> lines = S3Lines(qel::commands::ReadBackText(buffer.get(), {0, 0x25}));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].data[4], 0x22);
    EXPECT_EQ(lines[2].data[5], 0xFF);  // beyond the range, not the buffer's stale bytes

    lines =
        S3Lines(qel::commands::ReadBackText(buffer.get(), {0, uint64_t(QelREAD_BUFFER_SIZE) + 1}));
    ASSERT_EQ(lines.size(), QelREAD_BUFFER_SIZE / 16);
    EXPECT_EQ(lines.back().address, QelREAD_BUFFER_SIZE - 16);
    EXPECT_EQ(qel::commands::ReadBackText(nullptr, {0, 0x100}), "");
}

void SetVersion(SessionBlock& session, unsigned socket, uint8_t major, uint8_t minor) {
    const uint8_t bytes[2] = {major, minor};
    std::memcpy(&session.SocketVersions[socket], bytes, sizeof bytes);
}

// A socket is offered when its presence word is not 0xFFFF; a tick on another is dropped.
TEST(SocketChoice, OffersFittedSocketsAndTakesTheirTicksOnly) {
    struct Case {
        const char* fitted;  // per socket: '1' a unit at 2.04, '0' none (0xFFFF)
        const char* ticked;
        std::vector<unsigned> chosen;
    };
    const Case cases[] = {
        {"11111111", "01001000", {2, 5}}, {"11110000", "10101010", {1, 3}},
        {"11111111", "00000000", {}},     {"00000000", "11111111", {}},
        {"00000001", "00000001", {8}},
    };
    for (const Case& c : cases) {
        auto session = std::make_unique<SessionBlock>();
        SocketFlags ticked{};
        for (unsigned i = 0; i < 8; ++i) {
            if (c.fitted[i] == '1') {
                SetVersion(*session, i, 2, 4);
            } else {
                SetVersion(*session, i, 0xFF, 0xFF);
            }
            ticked[i] = c.ticked[i] == '1';
        }
        const SocketFlags offered = OfferedSockets(*session, 8);
        for (unsigned i = 0; i < 8; ++i) EXPECT_EQ(offered[i], c.fitted[i] == '1') << c.fitted;
        EXPECT_EQ(ChosenSockets(ticked, offered), c.chosen) << c.fitted << " " << c.ticked;
    }
}

TEST(TemplateFirmware, IsLookedForBesideTheProgramThenInThePackagesFolders) {
    EXPECT_EQ(PackageDataFolders("/opt/q/bin", "Kestrin"),
              (std::vector<std::string>{"/opt/q/bin", "/opt/q/share/kestrin/firmware",
                                        "/usr/share/kestrin/firmware"}));
    EXPECT_EQ(PackageDataFolders("/usr/bin", "Dovelin")[1], "/usr/share/dovelin/firmware");

    const fs::path root =
        fs::temp_directory_path() / ("qel-template-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "bin" / kTemplateFirmwareName);  // a folder of that name
    fs::create_directories(root / "share");
    std::ofstream(root / "share" / kTemplateFirmwareName) << ":00000001FF\n";
    const std::vector<std::string> folders = {(root / "missing").string(), (root / "bin").string(),
                                              (root / "share").string()};
    EXPECT_EQ(FindTemplateFirmware(folders), (root / "share" / kTemplateFirmwareName).string());
    EXPECT_EQ(FindTemplateFirmware({(root / "bin").string()}), std::nullopt);
    fs::remove_all(root);
}

uint32_t BitwiseMpeg2(const std::vector<uint8_t>& bytes, size_t count) {
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < count; ++i) {
        crc ^= uint32_t(bytes[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

std::string Hex8(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// The display of an uploaded image by its length: both sums up to 1 MiB, "--Over--" for the
// 1 MiB sum up to 2 MiB, the writer's sum alone beyond.
TEST(ChecksumDisplay, TheSizeCasesAgainstSumsComputedBitByBit) {
    for (const size_t length : {size_t(0x100000), size_t(0x100001), size_t(0x200001)}) {
        std::vector<uint8_t> image(length);
        for (size_t i = 0; i < length; ++i) image[i] = uint8_t(i * 7 + (i >> 11));
        std::vector<uint8_t> padded(0x200000, 0xFF);
        std::copy_n(image.begin(), std::min(length, padded.size()), padded.begin());
        const std::string shown = qel::commands::ChecksumDisplayText(
            "1A2B", qel::commands::ChecksumDisplaySums(image), true);
        std::string expected;
        if (length > 0x200000) {
            expected = "\nDevice Checksum       : 1A2B    ";
        } else {
            expected = "\nDevice Checksum      : 1A2B\nRA4 Algorithm\n  CRC sum(32bit:1M)  : " +
                       (length <= 0x100000 ? Hex8(BitwiseMpeg2(padded, 0x100000)) : "--Over--") +
                       "\n  CRC sum(32bit:2M)  : " + Hex8(BitwiseMpeg2(padded, 0x200000));
        }
        EXPECT_EQ(shown, expected) << std::hex << length;
    }
}

}  // namespace
}  // namespace qelshell
