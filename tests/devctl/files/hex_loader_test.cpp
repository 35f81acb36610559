// Image loads through the exports: one notification per load, the context's figures, refusals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <optional>
#include <semaphore>
#include <string>
#include <thread>

#include "devctl/files/image_text_encoder.h"
#include "devctl/files/recording_window.h"
#include "devctl/files/temp_dir.h"
#include "devctl/qel.h"
#include "devctl/variant.h"
#include "files/hex_load_lifecycle.h"

namespace qel::test {
namespace {

constexpr uint32_t kMessage = QelWM_HEX_NOTIFY;

// One finished load: the context stays open until the end of the test.
struct FinishedLoad {
    HexLoadContext* context = nullptr;
    std::vector<uint32_t> messages;
    HexProgressRecord* record = nullptr;

    FinishedLoad() = default;
    FinishedLoad(const FinishedLoad&) = delete;
    FinishedLoad& operator=(const FinishedLoad&) = delete;
    // The destructor closes the context, so it stays open for the checks and is freed even when an
    // assertion returns early; copying is deleted so the context is closed only once.
    ~FinishedLoad() { QelHexClose(context); }
};

void Load(FinishedLoad& load, const std::string& path, RecordingWindow& window,
          uint32_t markerMode = 0) {
    // Opens with no second name, link handle 0x1234 and the given marker mode, waits for the
    // single message of a finished load, and takes the first ring record. Its ASSERTs only leave
    // this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    load.context = QelHexOpen(path.c_str(), &window, kMessage, nullptr, 0x1234, markerMode);
    ASSERT_NE(load.context, nullptr);
    load.messages = window.WaitFor(1);
    ASSERT_EQ(load.messages.size(), 1u);
    load.record = QelHexGetProg(load.context);
}

std::string StoredText(const HexProgressRecord& record) {
    // Stops at the array's end when the text fills it with no terminating NUL.
    return std::string(record.Text, strnlen(record.Text, sizeof record.Text));
}

TEST(HexLoader, SuccessfulLoadReportsOnceAndFillsTheContext) {
    TempDir dir;
    const auto data = PatternBytes(16, 7);
    const std::string path =
        dir.Write("one.hex", IntelHexText({{0x1000, data}}, IntelBase::Linear));
    RecordingWindow window;
    FinishedLoad load;
    ASSERT_NO_FATAL_FAILURE(Load(load, path, window));

    EXPECT_EQ(load.messages, std::vector<uint32_t>{kMessage});
    EXPECT_EQ(StoredText(*load.record), "Success read HEX file.");
    EXPECT_EQ(load.record->Kind, 5u);
    EXPECT_EQ(load.record->ErrorCode, 0u);
    EXPECT_EQ(load.record->Percent, 100u);
    EXPECT_EQ(load.record->Total, 100u);

    const HexLoadContext& c = *load.context;
    EXPECT_EQ(c.LoadResult, 1u);
    // The 16 bytes written from 0x1000 put the low address at 0x1000 and the high address at
    // 0x100F.
    EXPECT_EQ(c.LowAddress, 0x1000u);
    EXPECT_EQ(c.HighAddress, 0x100Fu);
    EXPECT_EQ(c.ImageStart, 0u);
    EXPECT_EQ(c.ImageEnd, 0x100Fu);
    EXPECT_EQ(c.ImageSize, 0x1200u);
    uint32_t sum = 0;
    for (uint8_t b : data) sum += b;
    // The checksum is the 16-bit two's complement of the byte sum, so the bytes plus the checksum
    // add up to zero modulo 65536; fill bytes outside the data are not counted.
    EXPECT_EQ(c.ImageChecksum, uint16_t(0 - sum));  // over the 16 bytes only
    EXPECT_TRUE(std::equal(data.begin(), data.end(), c.Image + 0x1000));
    // Image below the data reads as the 0xFF fill, while the last byte of the margin after the
    // address space is zero.
    EXPECT_EQ(c.Image[0x0FFF], 0xFF);
    EXPECT_EQ(c.Image[QelHEX_ADDRESS_SPACE + QelHEX_IMAGE_MARGIN - 1], 0x00);
    EXPECT_EQ(std::string(c.FileName), path);
    EXPECT_EQ(c.LinkHandle, 0x1234u);
    // One record written and one fetched by Load leave both ring indices at 1.
    EXPECT_EQ(c.HexReadIndex, 1u);
    EXPECT_EQ(c.HexWriteIndex, 1u);
    ASSERT_EQ(c.FileSize, uint32_t(std::filesystem::file_size(path)));
    EXPECT_EQ(std::memcmp(c.FileText, IntelHexText({{0x1000, data}}, IntelBase::Linear).data(),
                          c.FileSize),
              0);
}

TEST(HexLoader, StampsTheFileTimeInLocalTimeIntoEveryRecord) {
    TempDir dir;
    const std::string path = dir.Write("t.hex", IntelHexText({{0, {1}}}, IntelBase::Linear));
    std::tm when{};
    // tm_year counts from 1900 and tm_mon from 0, so the record's month is tm_mon + 1. With
    // tm_isdst -1, mktime decides daylight saving, so the stamp is the local time of the file.
    when.tm_year = 2021 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 4;
    when.tm_hour = 5;
    when.tm_min = 6;
    when.tm_sec = 7;
    when.tm_isdst = -1;
    const time_t stamp = mktime(&when);
    const timespec times[2] = {{stamp, 0}, {stamp, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    RecordingWindow window;
    FinishedLoad load;
    ASSERT_NO_FATAL_FAILURE(Load(load, path, window));
    // Slots 0, 1 and the last slot of the ring all carry the stamp, not only the slot of the
    // record that was written.
    for (size_t i : {size_t(0), size_t(1), size_t(QelRING_SIZE - 1)}) {
        const HexProgressRecord& r = load.context->HexRing[i];
        EXPECT_EQ((std::array{r.FileYear, r.FileMonth, r.FileDay, r.FileHour, r.FileMinute,
                              r.FileSecond}),
                  (std::array<uint32_t, 6>{2021, 3, 4, 5, 6, 7}));
    }
}

TEST(HexLoader, KeepsTheSecondName) {
    TempDir dir;
    const std::string path = dir.Write("a.hex", IntelHexText({{0, {1}}}, IntelBase::Linear));
    // No window is given; the second name is copied into the context.
    HexLoadContext* context = QelHexOpen(path.c_str(), nullptr, kMessage, "second", 0, 0);
    ASSERT_NE(context, nullptr);
    EXPECT_STREQ(context->SecondName, "second");
    QelHexClose(context);
}

// ---------------------------------------------------------------------------------------------
// Firmware marker: the variant's text at LowAddress + 0x70, NUL-terminated.

struct MarkerCase {
    const char* marker;  // written at 0x1070 followed by a zero byte
    uint32_t markerMode;
    uint32_t gangError, singleError;
};

// Each row gives the expected error for the gang build and for the single build; LoadResult
// follows, 1 without an error and 2 with one.
constexpr MarkerCase kMarkerCases[] = {
    {"apply", 1, 0, 0},
    {"applygang", 1, QelHEX_MARKER, QelHEX_MARKER},
    {"applygang", 2, 0, 0},  // the single variant knows no mode 2: no check
    {"apply", 2, QelHEX_MARKER, 0},
    {"applz", 1, QelHEX_MARKER, QelHEX_MARKER},
    {"anything", 0, 0, 0},
    {"anything", 3, 0, 0},
};

TEST(HexLoader, ChecksTheFirmwareMarkerOfTheVariant) {
    TempDir dir;
    for (const MarkerCase& c : kMarkerCases) {
        SCOPED_TRACE(std::string(c.marker) + " mode " + std::to_string(c.markerMode));
        std::vector<uint8_t> firmware(0x100, 0xA5);
        // The data starts at 0x1000, which becomes the low address, so offset 0x70 lands at low
        // address + 0x70; the terminating NUL is copied too.
        std::memcpy(firmware.data() + 0x70, c.marker, std::strlen(c.marker) + 1);
        const std::string path =
            dir.Write("fw.hex", IntelHexText({{0x1000, firmware}}, IntelBase::Segment));
        RecordingWindow window;
        FinishedLoad load;
        ASSERT_NO_FATAL_FAILURE(Load(load, path, window, c.markerMode));
        const uint32_t expected = qel::kGang ? c.gangError : c.singleError;
        EXPECT_EQ(load.record->ErrorCode, expected);
        EXPECT_EQ(load.context->LoadResult, expected == 0 ? 1u : 2u);
    }
}

// ---------------------------------------------------------------------------------------------
// Bad files: a refused open, or exactly one failure notification with its code.

struct BadFile {
    const char* name;
    std::string content;
    std::optional<uint32_t> error;  // nullopt: QelHexOpen returns null
};

// A case without an error code expects QelHexOpen to refuse the file and return null; the others
// expect a context and one failure notification with that code.
std::vector<BadFile> BadFiles() {
    const std::string eof = IntelRecord(0x01, 0, {});
    const std::vector<uint8_t> d4 = {1, 2, 3, 4};
    const std::string rec = IntelRecord(0x00, 0x10, d4);
    return {
        {"zero bytes", "", std::nullopt},
        {"starts with a blank line", "\n" + rec + "\n" + eof, std::nullopt},
        {"starts with text", "hello\n", std::nullopt},
        {"lower-case s", "s1070000010203046E\n", std::nullopt},
        {"binary",
         std::string("\x7f"
                     "ELF\x02\x01\x01",
                     7),
         std::nullopt},
        {"colon then binary garbage", std::string(":\x00\xff\x10\x80\r\n\x01", 8),
         QelHEX_MALFORMED},
        {"lone colon", ":", QelHEX_MALFORMED},
        {"lone S", "S", QelHEX_MALFORMED},
        {"non-hex digit", ":04001000010Z0304E2\n" + eof, QelHEX_MALFORMED},
        {"truncated record", rec.substr(0, 11), QelHEX_MALFORMED},
        {"count past the line", ":0800100001020304E2\n" + eof + "\n", QelHEX_MALFORMED},
        {"count past the file", ":FF00100001020304E2", QelHEX_MALFORMED},
        {"CR-only line ends", rec + "\r" + eof + "\r", QelHEX_MALFORMED},
        {"mixed line ends", rec + "\r\n" + rec + "\n" + eof + "\n", QelHEX_MALFORMED},
        {"no end record", rec + "\n", QelHEX_MALFORMED},
        {"end record only", eof + "\n", QelHEX_NO_DATA},
        {"S-records without data", SRecord(0, 0, d4) + "\n" + SRecord(9, 0, {}) + "\n",
         QelHEX_NO_DATA},
        {"straddling 8 MiB", SRecord(3, 0x7FFFFF, d4) + "\n" + SRecord(7, 0, {}) + "\n",
         QelHEX_ADDRESS},
        {"at 8 MiB", SRecord(2, 0x800000, d4) + "\n" + SRecord(8, 0, {}) + "\n", QelHEX_ADDRESS},
        {"checksum", rec.substr(0, rec.size() - 2) + "00\n" + eof, QelHEX_CHECKSUM},
    };
}

TEST(HexLoader, BadFilesFailWithOneNotificationOrAreRefused) {
    TempDir dir;
    for (const BadFile& bad : BadFiles()) {
        SCOPED_TRACE(bad.name);
        const std::string path = dir.Write("bad.hex", bad.content);
        RecordingWindow window;
        HexLoadContext* context = QelHexOpen(path.c_str(), &window, kMessage, nullptr, 0, 0);
        if (!bad.error) {
            EXPECT_EQ(context, nullptr);
            // Closing the null result also checks that QelHexClose accepts null.
            QelHexClose(context);
            continue;
        }
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(window.WaitFor(1).size(), 1u);
        const HexProgressRecord* record = QelHexGetProg(context);
        EXPECT_EQ(record->ErrorCode, *bad.error);
        // A failed load reports 0 for both percent and total, where a successful one reports 100.
        EXPECT_EQ(record->Percent, 0u);
        EXPECT_EQ(record->Total, 0u);
        EXPECT_EQ(StoredText(*record), "Error read HEX file.");
        EXPECT_EQ(context->LoadResult, 2u);
        QelHexClose(context);
        EXPECT_EQ(window.Messages().size(), 1u);  // nothing more, not even at the close
    }
}

TEST(HexLoader, FailedLoadsSayOnWhichLineAndWhy) {
    TempDir dir;
    const auto d4 = std::vector<uint8_t>{1, 2, 3, 4};
    const std::string rec = IntelRecord(0x00, 0x10, d4);
    const std::string eof = IntelRecord(0x01, 0, {});
    struct Case {
        const char* name;
        std::string content;
        uint32_t error;
        HexLoadFault fault;
    };
    // Texts of many read slices: the parse follows the read, and lines count on across slices.
    std::string longText;
    // Every S3 line has the same length, since the address field has a fixed width and each line
    // holds 16 bytes; that makes the line length the text size divided by 40000.
    for (uint32_t i = 0; i < 40000; ++i)
        longText += SRecord(3, 16 * i, PatternBytes(16, i)) + "\n";
    const size_t lineLength = longText.size() / 40000;
    std::string damaged = longText;
    damaged[29999 * lineLength + 20] = 'G';
    const Case cases[] = {
        {"loads", rec + "\n" + eof, QelOK, {0, QelHEXFAULT_NONE}},
        {"long text", longText + SRecord(7, 0, {}), QelOK, {0, QelHEXFAULT_NONE}},
        {"long text damaged far in",
         damaged + SRecord(7, 0, {}),
         QelHEX_MALFORMED,
         {30000, QelHEXFAULT_BAD_RECORD}},
        {"comment",
         rec + "\n\n# data follows\n" + rec + "\n" + eof,
         QelHEX_MALFORMED,
         {3, QelHEXFAULT_NOT_A_RECORD}},
        {"base record checksum",
         rec + "\r\n:020000040001F0\r\n" + rec + "\r\n" + eof,
         QelHEX_CHECKSUM,
         {2, QelHEXFAULT_NONE}},
        {"S-records that stop",
         SRecord(1, 0x10, d4) + "\n",
         QelHEX_MALFORMED,
         {0, QelHEXFAULT_NO_SREC_END}},
        {"count that does not match",
         SRecord(1, 0x10, d4) + "\n" + SRecord(1, 0x20, d4) + "\n" + SRecord(5, 3, {}) + "\n",
         QelHEX_MALFORMED,
         {3, QelHEXFAULT_SREC_COUNT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWindow window;
        FinishedLoad load;
        ASSERT_NO_FATAL_FAILURE(Load(load, dir.Write("f.hex", c.content), window));
        EXPECT_EQ(load.record->ErrorCode, c.error);
        HexLoadFault fault{99, 99};
        ASSERT_EQ(QelHexGetFault(load.context, &fault), QelOK);
        EXPECT_EQ(fault.Line, c.fault.Line);
        EXPECT_EQ(fault.Reason, c.fault.Reason);
        EXPECT_EQ(QelHexGetFault(load.context, nullptr), QelERR_NULL_HANDLE);
    }
    HexLoadFault fault{};
    EXPECT_EQ(QelHexGetFault(nullptr, &fault), QelERR_NULL_HANDLE);
}

TEST(HexLoader, PathsThatAreNoFileAreRefused) {
    TempDir dir;
    std::filesystem::create_directory(dir.PathOf("sub.hex"));
    // The open of a named pipe has to return rather than wait for a writer, and the pipe is
    // refused like the missing file and the directory.
    ASSERT_EQ(mkfifo(dir.PathOf("pipe.hex").c_str(), 0600), 0);  // must not block the open
    for (const std::string& path :
         {dir.PathOf("missing.hex"), dir.PathOf("sub.hex"), dir.PathOf("pipe.hex")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(QelHexOpen(path.c_str(), nullptr, kMessage, nullptr, 0, 0), nullptr);
    }
    // A null path is refused in the same way as a path that names no file.
    EXPECT_EQ(QelHexOpen(nullptr, nullptr, kMessage, nullptr, 0, 0), nullptr);
}

TEST(HexLoader, NullArgumentsAreIgnored) {
    EXPECT_EQ(QelHexGetProg(nullptr), nullptr);
    QelHexClose(nullptr);
}

TEST(HexLoader, NullWindowLoadsWithoutNotification) {
    TempDir dir;
    const std::string path = dir.Write("n.hex", IntelHexText({{0x20, {9, 8}}}, IntelBase::Linear));
    HexLoadContext* context = QelHexOpen(path.c_str(), nullptr, kMessage, nullptr, 0, 0);
    ASSERT_NE(context, nullptr);
    // Without a window only the result word tells the end; the loader stores it with release.
    uint32_t result = 0;
    // Polls the result word with an acquire load, up to 30000 times at 1 ms, pairing with the
    // loader's release store so the image bytes are visible once it reads 1.
    for (int i = 0; i < 30000 && result == 0; ++i) {
        result = std::atomic_ref(context->LoadResult).load(std::memory_order_acquire);
        if (result == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(result, 1u);
    // Without a window no record is written, so the write index stays at 0.
    EXPECT_EQ(context->HexWriteIndex, 0u);
    // The two bytes load at 0x20 and 0x21, so 0x21 holds the 8.
    EXPECT_EQ(context->Image[0x21], 8);
    QelHexClose(context);
}

TEST(HexLoader, RingIndicesWrapAtTheRingSize) {
    TempDir dir;
    const std::string path = dir.Write("w.hex", IntelHexText({{0, {1}}}, IntelBase::Linear));
    RecordingWindow window;
    HexLoadContext* context = QelHexOpen(path.c_str(), &window, kMessage, nullptr, 0, 0);
    ASSERT_NE(context, nullptr);
    window.WaitFor(1);
    // GetProg returns the ring slot at the read index modulo the ring size and moves the index on;
    // from the last slot it wraps to 0.
    EXPECT_EQ(QelHexGetProg(context), &context->HexRing[0]);
    context->HexReadIndex = QelRING_SIZE - 1;
    EXPECT_EQ(QelHexGetProg(context), &context->HexRing[QelRING_SIZE - 1]);
    EXPECT_EQ(context->HexReadIndex, 0u);
    context->HexReadIndex = 5 * QelRING_SIZE + 2;  // a caller's stray value stays in the ring
    EXPECT_EQ(QelHexGetProg(context), &context->HexRing[2]);
    QelHexClose(context);
}

// ---------------------------------------------------------------------------------------------
// Closing while the thread is busy.

std::binary_semaphore stepEntered{0};
std::binary_semaphore releaseStep{0};

// Signals the test that the step has begun, blocks until the test releases it, and then writes
// into the context.
files::StepOutcome BlockedStep(files::LoadShare& share) {
    stepEntered.release();
    releaseStep.acquire();
    share.context->HexUnused = 1;  // AddressSanitizer sees it if the close freed the context
    return {};
}

// A pipeline of this one step replaces the loader's own, so the thread stops exactly where the
// test wants it.
constexpr files::LoadStep kBlockedSteps[] = {BlockedStep};

TEST(HexLoader, CloseThatGivesUpLeavesTheLoadToTheThread) {
    TempDir dir;
    const std::string path = dir.Write("b.hex", IntelHexText({{0, {1}}}, IntelBase::Linear));
    RecordingWindow window;
    const size_t liveBefore = files::LiveLoadCount();
    HexLoadContext* context =
        files::OpenImageLoad({path.c_str(), &window, kMessage, nullptr, 0, 0}, kBlockedSteps);
    ASSERT_NE(context, nullptr);
    stepEntered.acquire();
    // With a 1 ms limit the close gives up while the step is blocked and returns false, leaving
    // the load to its thread.
    EXPECT_FALSE(files::CloseImageLoad(context, std::chrono::milliseconds(1)));
    EXPECT_EQ(files::LiveLoadCount(), liveBefore + 1);  // still held by the thread

    // The thread now finishes its step, writing into the context, takes the quit and ends,
    // releasing the load; nothing is posted after the close.
    releaseStep.release();
    // Waits up to about 30 s for the thread to finish and release the load.
    for (int i = 0; i < 30000 && files::LiveLoadCount() != liveBefore; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(files::LiveLoadCount(), liveBefore);
    EXPECT_TRUE(window.Messages().empty());
}

TEST(HexLoader, CloseDuringALoadEndsItWithoutNotification) {
    TempDir dir;
    // A 1 MiB image makes it likely that the load is still running when the close comes.
    std::vector<DataBlock> blocks = {{0, PatternBytes(1 << 20, 3)}};
    const std::string path = dir.Write("big.hex", IntelHexText(blocks, IntelBase::Linear));
    RecordingWindow window;
    const size_t liveBefore = files::LiveLoadCount();
    HexLoadContext* context = QelHexOpen(path.c_str(), &window, kMessage, nullptr, 0, 0);
    ASSERT_NE(context, nullptr);
    QelHexClose(context);
    // The live count is already back right after QelHexClose, so the close does not return while
    // the load is still held.
    EXPECT_EQ(files::LiveLoadCount(), liveBefore);
    const auto messages = window.Messages();
    EXPECT_LE(messages.size(), 1u);  // a load that finished before the close reported once
}

}  // namespace
}  // namespace qel::test
