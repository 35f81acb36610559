// Image download, upload and information upload against a scripted writer: the exact frames,
// the records, the repetitions, refusals and a link that fails at a chosen frame.
#include <gtest/gtest.h>

#include "image_test_support.h"

namespace {

using namespace qeltest;

// Each operation's records carry its own tag in DstSts or DstCmd. Three distinct values mean a
// record filed under the wrong operation fails the equality checks.
constexpr uint32_t kDownloadTag = 21;
constexpr uint32_t kUploadTag = 22;
constexpr uint32_t kInfoTag = 23;

// Shared setup for download cases. Load hands the runner, the image and the download tag to
// LoadImage, and the tests then read `image` back to build the frames they expect.
class ImageDownload : public ::testing::Test {
  protected:
    void Load(size_t length) { LoadImage(runner, image, length, kDownloadTag); }

    StepRunner runner;
    Bytes image;
};

// 1024 bytes make two 512-byte blocks. The expected frames are: the optional button mask, the
// request, the name, the information, two data frames, the end request and the mask release. The
// records are ten progress steps followed by two completions.
TEST_F(ImageDownload, TwoBlocksSendExactFramesAndReportTenthsThenTwoCompletions) {
    Load(1024);
    ScriptMask(runner);
    // Scripts the writer's answers for one attempt of two blocks whose end request is answered
    // with status 1.
    ScriptAttempt(runner, 2, 1);
    ScriptMask(runner);
    EXPECT_EQ(runner.Run(QelSEQ_HEXDOWNLOAD), 0u);

    std::vector<Bytes> expected;
    // Only kGang builds wrap the transfer in Mask(1) and Mask(0). Single-writer builds send no
    // mask frame at either end.
    if (qel::kGang) expected.push_back(Mask(1));
    expected.push_back(ImageRequest(CMD_HEX_DOWNLOAD));
    const std::string name = "SAMPLE01";
    expected.push_back(Frame(CMD_DATA_IMAGE, Bytes(name.begin(), name.end())));
    EXPECT_EQ(expected.back()[2], 0x08);  // the name's length, no terminator
    // With start address 0 the end address is length − 1, so 1024 bytes give 1023.
    expected.push_back(
        Frame(CMD_DATA_IMAGE, ImageInfo(1, 0, 1023, 1024, 0x12345678, "20240102030405")));
    expected.push_back(Frame(CMD_DATA_IMAGE, Bytes(image.begin(), image.begin() + 512)));
    expected.push_back(Frame(CMD_DATA_IMAGE, Bytes(image.begin() + 512, image.end())));
    expected.push_back(Request(CMD_END));
    if (qel::kGang) expected.push_back(Mask(0));  // released: a default setting file exists
    EXPECT_EQ(runner.port().Writes(), expected);

    auto records = runner.Records();
    ASSERT_EQ(records.size(), 12u);
    // The tenth step reads 99, not 100, so the value 100 appears only in the two completion
    // records.
    const std::vector<uint32_t> values{10, 20, 30, 40, 50, 60, 70, 80, 90, 99, 100, 100};
    EXPECT_EQ(Values(records), values);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(Title(records[i]), "HEX File Download ...");
        // Percent appends the value to the text, so i = 0 expects the 10 % text and i = 9 expects
        // the 100 % text, while the value itself is 99.
        EXPECT_EQ(Text(records[i]), Percent("HEX File Download Command ...", 10 * (i + 1)));
        EXPECT_EQ(records[i].Final, 0u);
    }
    for (size_t i = 10; i < 12; ++i) {
        EXPECT_EQ(Title(records[i]), "HEX File Download Completion");
        EXPECT_EQ(Text(records[i]), "HEX File Download Command Completion ");
    }
    // The two completion records differ only in Final: the first carries 1 and the second 0.
    EXPECT_EQ(records[10].Final, 1u);
    EXPECT_EQ(records[11].Final, 0u);
    for (const ProgressRecord& r : records) {
        EXPECT_EQ(r.Seq, QelSEQ_HEXDOWNLOAD);
        EXPECT_EQ(r.Err, 0u);
        EXPECT_EQ(r.Max, 100u);
        EXPECT_EQ(r.DstSts, kDownloadTag);
    }
    // Zero steps left shows the download consumed every scripted answer, with no read skipped and
    // none missing.
    EXPECT_EQ(runner.port().StepsLeft(), 0u);
}

// With 100 blocks the tenths arrive after blocks 10, 20 … 90. The value 99 is expected twice,
// giving 13 records against 12 for two blocks.
TEST_F(ImageDownload, HundredBlocksReportAfterEveryTenthBlockAndTwiceAlmostDone) {
    Load(100 * 512);
    ScriptMask(runner);
    ScriptAttempt(runner, 100, 1);
    ScriptMask(runner);
    runner.Run(QelSEQ_HEXDOWNLOAD);
    auto records = runner.Records();
    const std::vector<uint32_t> values{10, 20, 30, 40, 50, 60, 70, 80, 90, 99, 99, 100, 100};
    EXPECT_EQ(Values(records), values);
    ASSERT_EQ(records.size(), values.size());
    EXPECT_EQ(Text(records[9]), "HEX File Download Command ...99 %");
    EXPECT_EQ(Text(records[10]), "HEX File Download Command ...99 %");
}

// 700 bytes split as 512 + 188. The second block is sent as a full 512 bytes with 0xFF filling its
// last 324 bytes.
TEST_F(ImageDownload, PartialLastBlockIsPaddedWithFF) {
    Load(700);
    ScriptMask(runner);
    ScriptAttempt(runner, 2, 1);
    ScriptMask(runner);
    runner.Run(QelSEQ_HEXDOWNLOAD);
    Bytes last(image.begin() + 512, image.end());
    last.resize(512, 0xFF);
    const auto writes = runner.port().Writes();
    // Writes before the first block are the mask (kGang only), the request, the name and the
    // information. The first block therefore sits at index 4 or 3, and the information sits one
    // before it.
    const size_t firstData = qel::kGang ? 4 : 3;
    ASSERT_GT(writes.size(), firstData + 1);
    EXPECT_EQ(writes[firstData + 1], Frame(CMD_DATA_IMAGE, last));
    // The information keeps the true length.
    EXPECT_EQ(writes[firstData - 1],
              Frame(CMD_DATA_IMAGE, ImageInfo(1, 0, 699, 700, 0x12345678, "20240102030405")));
}

// An end answer of 16 or 18 makes the download start again, and 1 ends it without error. {16, 18,
// 16} uses all three attempts, and its final record carries the third attempt's code, 16.
TEST(ImageDownloadRetry, CrcErrorAndProgramDefectRepeatTheDownloadAtMostThreeTimes) {
    struct Case {
        std::vector<uint8_t> endStatuses;  // the end answer of each attempt
        uint32_t err;
    };
    const Case cases[] = {
        {{16, 1}, 0},
        {{18, 16, 1}, 0},
        {{16, 18, 16}, 16},  // the bound: the last code is reported
        {{18, 18, 18}, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "attempts " << c.endStatuses.size());
        StepRunner runner;
        Bytes image;
        LoadImage(runner, image, 512, kDownloadTag);
        ScriptMask(runner);
        for (uint8_t status : c.endStatuses) ScriptAttempt(runner, 1, status);
        ScriptMask(runner);
        runner.Run(QelSEQ_HEXDOWNLOAD);
        size_t requests = 0;
        // Each attempt sends exactly one request frame, so counting writes whose first byte is the
        // request command counts the attempts.
        for (const Bytes& w : runner.port().Writes()) requests += w[0] == CMD_HEX_DOWNLOAD;
        EXPECT_EQ(requests, c.endStatuses.size());
        auto records = runner.Records();
        ASSERT_FALSE(records.empty());
        EXPECT_TRUE(EndsOperation(records.back()));
        EXPECT_EQ(records.back().Err, c.err);
        if (c.err) {
            EXPECT_EQ(Title(records.back()), "HEX File Download failure");
            // The expected text follows the code: 16 gives the CRC error text and 18 gives the
            // program defect text.
            EXPECT_EQ(Text(records.back()), c.err == 16
                                                ? "ERROR: It is a CRC error "
                                                : "ERROR: It is a NAND Flash program defect ");
            EXPECT_EQ(records.back().DstCmd, kDownloadTag);
        }
    }
}

// A failing status is either the answer to the request itself (4, 24, 8) or the answer to the end
// request after two blocks (33, 24, 35). Either way the last record carries that status as Err and
// also as WriterResult.
TEST(ImageDownloadFailure, EveryWriterStatusButSuccessEndsInAFailureRecord) {
    struct Case {
        bool atRequest;  // else the end request's answer
        uint8_t status;
    };
    const Case cases[] = {{true, 4}, {true, 24}, {true, 8}, {false, 33}, {false, 24}, {false, 35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.status) << (c.atRequest ? " request" : " end"));
        StepRunner runner;
        Bytes image;
        LoadImage(runner, image, 1024, kDownloadTag);
        ScriptMask(runner);
        if (c.atRequest)
            runner.port().Reply(Status(c.status));
        else
            ScriptAttempt(runner, 2, c.status);
        runner.Run(QelSEQ_HEXDOWNLOAD);
        auto records = runner.Records();
        ASSERT_FALSE(records.empty());
        if (c.atRequest) {
            // A refused request ends before any block, so the failure record is the only record.
            EXPECT_EQ(records.size(), 1u);
        }
        const ProgressRecord& last = records.back();
        EXPECT_TRUE(EndsOperation(last));
        EXPECT_EQ(last.Err, c.status);
        EXPECT_EQ(last.DstCmd, kDownloadTag);
        EXPECT_EQ(last.Final, 0u);
        EXPECT_EQ(Title(last), "HEX File Download failure");
        EXPECT_FALSE(Text(last).empty());
        EXPECT_EQ(runner.session().WriterResult, c.status);
        // The buttons stay masked after a failure.
        if (qel::kGang) {
            // After a failure the last frame sent is not the Mask(0) release that a successful
            // download sends.
            EXPECT_NE(runner.port().Writes().back(), Mask(0));
        }
    }
}

// Before the failing frame, the request is answered with status 1 and the frames after it are
// answered with silence. Worked counts in a kGang build: a failed write at frame 5 leaves 1 + 5 =
// 6 writes, and a short answer to frame 0 leaves 1 + 0 + 1 = 2, because the frame answered short
// was itself written.
TEST(ImageDownloadFailure, LinkFailingAtAChosenFrameEndsWithAFailureRecordAndSendsNoMore) {
    struct Case {
        size_t frame;  // 0 request, 1 name, 2 information, 3.. blocks, 5 end request
        bool writeFails;
        uint32_t err;
    };
    const Case cases[] = {
        {0, true, QelERR_LINK_CLOSED}, {1, true, QelERR_LINK_CLOSED}, {2, true, QelERR_LINK_CLOSED},
        {4, true, QelERR_LINK_CLOSED}, {5, true, QelERR_LINK_CLOSED}, {0, false, QelERR_SHORT_READ},
        {5, false, QelERR_SHORT_READ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "frame " << c.frame << (c.writeFails ? " write" : " read"));
        StepRunner runner;
        Bytes image;
        LoadImage(runner, image, 1024, kDownloadTag);
        ScriptMask(runner);
        for (size_t i = 0; i < c.frame; ++i) {
            if (i == 0)
                runner.port().Reply(Status(1));
            else
                runner.port().ReplySilence();
        }
        if (c.writeFails)
            runner.port().FailWrite();
        else
            runner.port().Reply({0x01, 0x00});  // cut short, then nothing
        runner.Run(QelSEQ_HEXDOWNLOAD);

        const size_t maskFrames = qel::kGang ? 1 : 0;
        EXPECT_EQ(runner.port().Writes().size(), maskFrames + c.frame + (c.writeFails ? 0 : 1));
        auto records = runner.Records();
        ASSERT_FALSE(records.empty());
        const ProgressRecord& last = records.back();
        EXPECT_TRUE(EndsOperation(last));
        EXPECT_EQ(last.Err, c.err);
        EXPECT_EQ(Title(last), "HEX File Download failure");
        // The text depends only on whether the write or the read failed, not on which frame it
        // was.
        EXPECT_EQ(Text(last), c.writeFails ? "USB error"
                                           : "A wrong point occurred in the communications with "
                                             "the target");
        // Only the last record may claim the end. A progress record before it must not.
        for (size_t i = 0; i + 1 < records.size(); ++i) EXPECT_FALSE(EndsOperation(records[i]));
    }
}

// With no image buffer the step sends nothing at all, not even the mask, and reports
// QelERR_BAD_LENGTH in a single record.
TEST_F(ImageDownload, MissingImageBufferIsRefusedBeforeAnyFrame) {
    Load(1024);
    runner.session().ImageBuffer = nullptr;
    runner.Run(QelSEQ_HEXDOWNLOAD);
    EXPECT_TRUE(runner.port().Writes().empty());
    auto records = runner.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Err, QelERR_BAD_LENGTH);
    EXPECT_TRUE(EndsOperation(records[0]));
    EXPECT_FALSE(Text(records[0]).empty());
}

// ---------------------------------------------------------------------------------------------
class ImageUpload : public ::testing::Test {
  protected:
    // The buffer starts as 0xAA so any byte written past the uploaded image stays visible. The
    // session names the image slot, marks a default setting as present and tags records with the
    // upload tag.
    ImageUpload() : buffer(QelUPLOAD_BUFFER_SIZE, 0xAA) {
        SessionBlock& s = runner.session();
        s.UploadBuffer = buffer.data();
        s.DefaultSetNumber = kImageSlot;
        s.DefaultSetPresent = 1;
        s.DstSts = kUploadTag;
    }
    // The writer's answers up to and including the information item.
    void ScriptHead(uint32_t length) {
        ScriptMask(runner);
        runner.port().Reply(Status(1));
        const std::string name = "STORED.hex";
        runner.port().Reply(Item(Bytes(name.begin(), name.end())));
        runner.port().Reply(
            Item(ImageInfo(0, 0x100, length + 0xFF, length, 0xCAFEF00D, "20231231235959")));
    }

    StepRunner runner;
    Bytes buffer;
};

// The upload pulls each item with kNextRequest: name, information, two blocks and closing make
// five pulls after the request. The start, end and length in the session come from the scripted
// information item.
TEST_F(ImageUpload, StoresTheImageAndItsInformationAndReportsLikeTheDownload) {
    const Bytes stored = Pattern(1024, 0x11);
    ScriptHead(1024);
    runner.port().Reply(Item(Bytes(stored.begin(), stored.begin() + 512)));
    runner.port().Reply(Item(Bytes(stored.begin() + 512, stored.end())));
    runner.port().Reply(Closing());
    ScriptMask(runner);
    EXPECT_EQ(runner.Run(QelSEQ_HEXUPLOAD), 0u);

    std::vector<Bytes> expected;
    if (qel::kGang) expected.push_back(Mask(1));
    expected.push_back(ImageRequest(CMD_HEX_UPLOAD));
    for (int i = 0; i < 5; ++i) expected.push_back(kNextRequest);
    if (qel::kGang) expected.push_back(Mask(0));
    EXPECT_EQ(runner.port().Writes(), expected);

    const SessionBlock& s = runner.session();
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), buffer.begin()));
    // Only the 1024 image bytes are written, so the first byte past them keeps its 0xAA fill.
    EXPECT_EQ(buffer[1024], 0xAA);  // nothing beyond the image
    EXPECT_EQ(s.ImageLength, 1024u);
    EXPECT_EQ(s.ImageLengthReceived, 1024u);
    EXPECT_EQ(s.ImageStartAddress, 0x100u);
    EXPECT_EQ(s.ImageEndAddress, 0x4FFu);
    EXPECT_EQ(s.WriterResult, 1);

    auto records = runner.Records();
    const std::vector<uint32_t> values{10, 20, 30, 40, 50, 60, 70, 80, 90, 99, 100, 100};
    EXPECT_EQ(Values(records), values);
    ASSERT_EQ(records.size(), values.size());
    EXPECT_EQ(Title(records[0]), "HEX File Upload ...");
    // Unlike the download, the expected text of the tenth record reads 100 % while its value is
    // 99.
    EXPECT_EQ(Text(records[9]), "HEX File Upload Command ...100 %");
    EXPECT_EQ(Title(records[10]), "HEX File Upload Completion");
    EXPECT_EQ(Text(records[11]), "HEX File Upload Command Completion");
    EXPECT_EQ(records[10].Final, 1u);
    EXPECT_EQ(records[11].Final, 0u);
    for (const ProgressRecord& r : records) EXPECT_EQ(r.Seq, QelSEQ_HEXUPLOAD);
}

// A 188-byte last item still fills a whole 512-byte block in the buffer. Bytes 700 through 1023
// read 0xFF, and byte 1024 keeps its 0xAA fill.
TEST_F(ImageUpload, ShortLastBlockIsKeptAndItsTailReadsFF) {
    const Bytes stored = Pattern(700, 0x22);
    ScriptHead(700);
    runner.port().Reply(Item(Bytes(stored.begin(), stored.begin() + 512)));
    runner.port().Reply(Item(Bytes(stored.begin() + 512, stored.end())));
    runner.port().Reply(Closing());
    ScriptMask(runner);
    runner.Run(QelSEQ_HEXUPLOAD);
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), buffer.begin()));
    EXPECT_EQ(buffer[700], 0xFF);
    EXPECT_EQ(buffer[1023], 0xFF);
    EXPECT_EQ(buffer[1024], 0xAA);
    EXPECT_EQ(runner.Records().back().Err, 0u);
}

// A refused request ends after the mask and request frames. Its single record carries the writer's
// status in Err and in WriterResult.
TEST(ImageUploadFailure, RefusedRequestEndsAtOnceWithTheWritersCode) {
    for (uint8_t status : {6, 8, 14}) {
        SCOPED_TRACE(int(status));
        StepRunner local;
        Bytes localBuffer(1024);
        local.session().UploadBuffer = localBuffer.data();
        local.session().DstSts = kUploadTag;
        local.session().DefaultSetNumber = kImageSlot;
        ScriptMask(local);
        local.port().Reply(Status(status));
        local.Run(QelSEQ_HEXUPLOAD);
        EXPECT_EQ(local.port().Writes().size(), qel::kGang ? 2u : 1u);
        auto records = local.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_TRUE(EndsOperation(records[0]));
        EXPECT_EQ(records[0].Err, status);
        EXPECT_EQ(records[0].DstCmd, kUploadTag);
        EXPECT_EQ(Title(records[0]), "HEX File upload failure");
        EXPECT_EQ(local.session().WriterResult, status);
    }
}

// An error item at the name, at the information or after the first block all end with code 35,
// whatever code the item itself holds (34 or 12).
TEST(ImageUploadFailure, ErrorItemAnywhereIsAStorageReadError) {
    for (int at = 0; at < 3; ++at) {  // name, information, second block
        SCOPED_TRACE(at);
        StepRunner local;
        Bytes localBuffer(QelUPLOAD_BUFFER_SIZE);
        local.session().UploadBuffer = localBuffer.data();
        local.session().DstSts = kUploadTag;
        ScriptMask(local);
        local.port().Reply(Status(1));
        if (at == 0) {
            local.port().Reply(ErrorItem(34));
        } else {
            local.port().Reply(Item(Bytes{'I', 'M', 'G'}));
            if (at == 1) {
                local.port().Reply(ErrorItem(34));
            } else {
                local.port().Reply(Item(ImageInfo(0, 0, 1023, 1024, 0, "20230101000000")));
                local.port().Reply(Item(Pattern(512, 0)));
                local.port().Reply(ErrorItem(12));
            }
        }
        local.Run(QelSEQ_HEXUPLOAD);
        EXPECT_EQ(local.session().WriterResult, 35);
        auto records = local.Records();
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.back().Err, 35u);
        EXPECT_TRUE(EndsOperation(records.back()));
    }
}

// The length check happens before any block is read, so those cases script no block. The block
// cases expect exactly 512 bytes, so 100 or 513 bytes end with QelERR_SHORT_READ.
TEST(ImageUploadFailure, LengthBeyondTheBufferOrMalformedItemsAreRefused) {
    struct Case {
        const char* what;
        uint32_t length;
        Bytes firstBlock;
        uint32_t err;
    };
    const Case cases[] = {
        {"8 MiB + 1", QelUPLOAD_BUFFER_SIZE + 1, {}, QelERR_BAD_LENGTH},
        {"all ones", 0xFFFFFFFF, {}, QelERR_BAD_LENGTH},
        {"block too short", 1024, Pattern(100, 0), QelERR_SHORT_READ},
        {"block too long", 1024, Pattern(513, 0), QelERR_SHORT_READ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StepRunner local;
        // The buffer extends 1024 bytes past QelUPLOAD_BUFFER_SIZE and is filled with 0xAA, so any
        // write past the upload limit would change the byte checked at that index.
        Bytes localBuffer(QelUPLOAD_BUFFER_SIZE + 1024, 0xAA);
        local.session().UploadBuffer = localBuffer.data();
        ScriptMask(local);
        local.port().Reply(Status(1));
        local.port().Reply(Item(Bytes{'I', 'M', 'G'}));
        local.port().Reply(Item(ImageInfo(0, 0, 0, c.length, 0, "20230101000000")));
        if (!c.firstBlock.empty()) local.port().Reply(Item(c.firstBlock));
        local.Run(QelSEQ_HEXUPLOAD);
        auto records = local.Records();
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.back().Err, c.err);
        EXPECT_TRUE(EndsOperation(records.back()));
        EXPECT_EQ(localBuffer[QelUPLOAD_BUFFER_SIZE], 0xAA);  // nothing written past the buffer
    }
}

// Only the first `answered` replies are scripted, so the pull after them gets nothing. answered =
// 4, for example, omits the closing item and still ends with QelERR_SHORT_READ.
TEST(ImageUploadFailure, LinkSilentAtAChosenPullEndsWithAFailureRecord) {
    for (int answered = 0; answered < 5; ++answered) {  // request, name, info, block, closing
        SCOPED_TRACE(answered);
        StepRunner local;
        Bytes localBuffer(QelUPLOAD_BUFFER_SIZE);
        local.session().UploadBuffer = localBuffer.data();
        local.session().DstSts = kUploadTag;
        ScriptMask(local);
        const Bytes answers[] = {Status(1), Item(Bytes{'I', 'M', 'G'}),
                                 Item(ImageInfo(0, 0, 511, 512, 0, "20230101000000")),
                                 Item(Pattern(512, 1)), Closing()};
        for (int i = 0; i < answered; ++i) local.port().Reply(answers[i]);
        local.Run(QelSEQ_HEXUPLOAD);
        auto records = local.Records();
        ASSERT_FALSE(records.empty());
        EXPECT_TRUE(EndsOperation(records.back()));
        EXPECT_EQ(records.back().Err, QelERR_SHORT_READ);
        EXPECT_EQ(Title(records.back()), "HEX File upload failure");
    }
}

// With no upload buffer the step sends no frame and reports QelERR_BAD_LENGTH in a single record.
TEST_F(ImageUpload, MissingUploadBufferIsRefusedBeforeAnyFrame) {
    runner.session().UploadBuffer = nullptr;
    runner.Run(QelSEQ_HEXUPLOAD);
    EXPECT_TRUE(runner.port().Writes().empty());
    auto records = runner.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Err, QelERR_BAD_LENGTH);
}

// ---------------------------------------------------------------------------------------------
Bytes NameItem(const std::string& name) {
    Bytes payload(512, 0);
    std::copy(name.begin(), name.end(), payload.begin());
    return Item(payload);
}

// Fourteen timestamp characters followed by the CRC, most significant byte first, so 0xDEADBEEF
// appends DE AD BE EF.
Bytes StoredInfoItem(const char* timestamp, uint32_t crc) {
    Bytes payload(timestamp, timestamp + 14);
    for (int shift = 24; shift >= 0; shift -= 8) payload.push_back(uint8_t(crc >> shift));
    return Item(payload);
}

// The information upload sends no mask frame. It sends the request and three pulls, for name,
// information and closing. Both records end the operation, with Final 1 and then 0.
TEST(ImageInformation, FillsNameTimestampAndCrc) {
    StepRunner runner;
    SessionBlock& s = runner.session();
    s.DefaultSetNumber = kImageSlot;
    s.DstSts = kInfoTag;
    runner.port().Reply(Status(1));
    runner.port().Reply(NameItem("FIRMWARE.hex"));
    runner.port().Reply(StoredInfoItem("20240615120000", 0xDEADBEEF));
    runner.port().Reply(Closing());
    EXPECT_EQ(runner.Run(QelSEQ_HEXINFO), 0u);

    const std::vector<Bytes> expected{ImageRequest(CMD_HEX_INFO), kNextRequest, kNextRequest,
                                      kNextRequest};
    EXPECT_EQ(runner.port().Writes(), expected);  // no button mask around it
    EXPECT_STREQ(s.StoredImageName, "FIRMWARE.hex");
    EXPECT_EQ(std::string(s.ImageTimestamp, 14), "20240615120000");
    EXPECT_EQ(s.ImageCrc, 0xDEADBEEFu);
    auto records = runner.Records();
    ASSERT_EQ(records.size(), 2u);
    for (const ProgressRecord& r : records) {
        EXPECT_TRUE(EndsOperation(r));
        EXPECT_EQ(Title(r), "HEX File Infomation Upload Completion");
        EXPECT_EQ(Text(r), "HEX File Infomation Upload Command Completion");
        EXPECT_EQ(r.DstSts, kInfoTag);
    }
    EXPECT_EQ(records[0].Final, 1u);
    EXPECT_EQ(records[1].Final, 0u);
}

// A 512-byte name with no zero is cut to QelTEXT_SIZE − 1 characters, leaving room for the
// terminator in StoredImageName.
TEST(ImageInformation, NameWithoutTerminatorIsCutToTheField) {
    StepRunner runner;
    runner.port().Reply(Status(1));
    runner.port().Reply(Item(Bytes(512, 'A')));
    runner.port().Reply(StoredInfoItem("20240615120000", 1));
    runner.port().Reply(Closing());
    runner.Run(QelSEQ_HEXINFO);
    EXPECT_EQ(std::string(runner.session().StoredImageName), std::string(QelTEXT_SIZE - 1, 'A'));
}

// Status 8 refuses the request. The other cases stop answering after the request, the name or the
// information, and each ends with QelERR_SHORT_READ in one failure record.
TEST(ImageInformation, RefusalAndLinkFailureEndWithAFailureRecord) {
    struct Case {
        std::vector<Bytes> answers;
        uint32_t err;
    };
    const Case cases[] = {
        {{Status(8)}, 8},
        {{Status(1)}, QelERR_SHORT_READ},
        {{Status(1), NameItem("X")}, QelERR_SHORT_READ},
        {{Status(1), NameItem("X"), StoredInfoItem("20240615120000", 1)}, QelERR_SHORT_READ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.size());
        StepRunner runner;
        runner.session().DstSts = kInfoTag;
        for (const Bytes& answer : c.answers) runner.port().Reply(answer);
        runner.Run(QelSEQ_HEXINFO);
        auto records = runner.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].Err, c.err);
        EXPECT_EQ(Title(records[0]), "HEX File Infomation Upload failure");
        EXPECT_EQ(records[0].DstCmd, kInfoTag);
        EXPECT_TRUE(EndsOperation(records[0]));
    }
}

}  // namespace
