// Parameter and setting files against a scripted writer: the two sends with their progress,
// repetitions and refusals; the uploads; the lists; delete in both modes; the default slot.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "devctl/variant.h"
#include "image_test_support.h"
#include "step_runner.h"

namespace {

using namespace qeltest;

// The four bytes a setting names as its parameter file: tests put them at offset 6 of an image and
// expect them back as the payload of the parameter requests.
const uint8_t kPrmNumber[] = {0x11, 0x22, 0x33, 0x44};
// Each stored file moves as this many 512-byte blocks; the tests slice QelFILE_IMAGE_SIZE bytes
// that way, so the image must hold at least 32 × 512 bytes.
constexpr uint32_t kBlocks = 32;

// The two pushed files differ only in their request, frames and texts.
struct SendCase {
    const char* name;
    uint32_t state;
    // Written to DstSts before the run; success records must echo it in DstSts, the failure record
    // in DstCmd.
    uint32_t tag;
    // Head of the opening request; the retry test counts writes that start with it to count
    // attempts.
    uint8_t request;
    // Payload of that request: the parameter number from offset 6 of the image, or the slot byte 5
    // that PrepareSend stores as ActiveSetNumber.
    Bytes argument;
    uint8_t dataHead;
    const char* progressTitle;
    const char* prefix;
    // Only the parameter send publishes an extra 99 record after its last block, so its record
    // list is one longer.
    bool progressAfterEnd;
    const char* failureTitle;
    const char* doneTitle;
    const char* doneText;
};

const SendCase kSends[] = {
    {"parameter file", QelSEQ_PRMSEND, 13, CMD_PRM_DOWNLOAD, Bytes(kPrmNumber, kPrmNumber + 4),
     CMD_DATA_PRM, "Parameter File Download ...", "PRM File Download Command ...", true,
     "Parameter File Download failure", "Parameter File Download Completion",
     "PRM File Send Command Completion"},
    {"setting file", QelSEQ_SETSEND, 16, CMD_SET_DOWNLOAD, Bytes{5}, CMD_DATA_SET,
     "Setting File Download ...", "SET File Download Command ...", false,
     "Setting File Download failure", "Setting File Download Completion",
     "SET File Send Command Completion"},
};

// The file a send transmits: the parameter image or the setting image.
Bytes PrepareSend(StepRunner& runner, const SendCase& c) {
    SessionBlock& s = runner.session();
    s.DstSts = c.tag;
    // Seeding with the state gives the two sends different contents, so a data frame cut from the
    // wrong image would not match.
    Bytes file = Pattern(QelFILE_IMAGE_SIZE, uint8_t(c.state));
    if (c.state == QelSEQ_PRMSEND) {
        // The number goes into the image as well, so the request argument and the image agree.
        std::copy(kPrmNumber, kPrmNumber + 4, file.begin() + 6);
        std::memcpy(s.Parameters.Image, file.data(), file.size());
        s.ParameterLength = QelFILE_IMAGE_SIZE;
    } else {
        std::memcpy(s.SettingImage, file.data(), file.size());
        s.ActiveSetNumber = 5;
    }
    return file;
}

// The writer's answers to one accepted send; block `failAt` is answered with `status`.
void ScriptSend(StepRunner& runner, uint32_t failAt = kBlocks, uint8_t status = 1) {
    // Acceptance of the opening request; after it comes one answer per block.
    runner.port().Reply(Status(1));
    for (uint32_t block = 0; block < kBlocks; ++block) {
        // The failing block gets `status` and the script stops there with no Closing. The default
        // failAt of kBlocks never matches, so all 32 blocks and Closing are queued; failAt 7
        // queues nine answers, for the request and blocks 0 to 7.
        runner.port().Reply(Status(block == failAt ? status : 1));
        if (block == failAt) return;
    }
    runner.port().Reply(Closing());
}

TEST(FileSend, SendsThirtyTwoAcknowledgedBlocksWithProgressInThrees) {
    for (const SendCase& c : kSends) {
        SCOPED_TRACE(c.name);
        StepRunner runner;
        const Bytes file = PrepareSend(runner, c);
        ScriptSend(runner);
        EXPECT_EQ(runner.Run(c.state), 0u);

        // Expected writes: the request, 32 data frames carrying consecutive 512-byte slices, then
        // the closing CMD_END request.
        std::vector<Bytes> expected{Request(c.request, c.argument)};
        for (uint32_t block = 0; block < kBlocks; ++block)
            expected.push_back(Frame(
                c.dataHead, Bytes(file.begin() + block * 512, file.begin() + (block + 1) * 512)));
        expected.push_back(Request(CMD_END));
        EXPECT_EQ(runner.port().Writes(), expected);

        auto records = runner.Records();
        std::vector<uint32_t> values;
        // Block b reports 3·b percent, so block 31 shows 93; then come 99, 100 and 100, and the
        // parameter file's extra 99 makes 36 records instead of 35.
        for (uint32_t block = 0; block < kBlocks; ++block) values.push_back(3 * block);
        if (c.progressAfterEnd) values.push_back(99);
        values.insert(values.end(), {99, 100, 100});
        EXPECT_EQ(Values(records), values);
        ASSERT_EQ(records.size(), values.size());
        EXPECT_EQ(Title(records[0]), c.progressTitle);
        EXPECT_EQ(Text(records[0]), Percent(c.prefix, 0));
        EXPECT_EQ(Text(records[31]), Percent(c.prefix, 93));
        if (c.progressAfterEnd) {
            EXPECT_EQ(Text(records[32]), Percent(c.prefix, 99));
        }
        // done indexes the 99 record, whose text already holds the completion title; the two 100
        // records after it carry Final 1 and then Final 0.
        const size_t done = records.size() - 3;
        EXPECT_EQ(Title(records[done]), c.progressTitle);
        EXPECT_EQ(Text(records[done]), c.doneTitle);
        for (size_t i = done + 1; i < records.size(); ++i) {
            EXPECT_EQ(Title(records[i]), c.doneTitle);
            EXPECT_EQ(Text(records[i]), c.doneText);
        }
        EXPECT_EQ(records[done + 1].Final, 1u);
        EXPECT_EQ(records[done + 2].Final, 0u);
        for (const ProgressRecord& r : records) {
            EXPECT_EQ(r.Seq, c.state);
            EXPECT_EQ(r.DstSts, c.tag);
            EXPECT_EQ(r.Err, 0u);
        }
        EXPECT_EQ(runner.session().WriterResult, 1);
    }
}

TEST(FileSend, CrcErrorAndProgramDefectRepeatTheSendAtMostThreeTimes) {
    struct Retry {
        std::vector<uint8_t> statuses;  // the answer to block 7 in each attempt; 1 = accepted
        uint32_t err;
    };
    // Each list gives block 7's answer per attempt: {16, 1} succeeds on the second attempt, {18,
    // 18, 1} on the third, and {16, 16, 18} fails all three, so the last status 18 becomes Err and
    // no fourth request is sent.
    const Retry retries[] = {{{16, 1}, 0}, {{18, 18, 1}, 0}, {{16, 16, 18}, 18}};
    for (const SendCase& c : kSends) {
        for (const Retry& retry : retries) {
            SCOPED_TRACE(testing::Message() << c.name << ", attempts " << retry.statuses.size());
            StepRunner runner;
            PrepareSend(runner, c);
            for (uint8_t status : retry.statuses)
                ScriptSend(runner, status == 1 ? kBlocks : 7, status);
            runner.Run(c.state);
            size_t requests = 0;
            // Every write starts with its head byte, so counting heads equal to the request counts
            // attempts.
            for (const Bytes& w : runner.port().Writes()) requests += w[0] == c.request;
            EXPECT_EQ(requests, retry.statuses.size());
            auto records = runner.Records();
            ASSERT_FALSE(records.empty());
            EXPECT_TRUE(EndsOperation(records.back()));
            EXPECT_EQ(records.back().Err, retry.err);
            if (retry.err) {
                EXPECT_EQ(Title(records.back()), c.failureTitle);
            }
        }
    }
}

TEST(FileSend, RefusalsAndLinkFailuresEndWithAFailureRecord) {
    struct Outcome {
        const char* what;
        uint32_t failAt;  // block answered with `status`; kBlocks: the request
        uint8_t status;
        bool silent;  // no answer at all
        uint32_t err;
    };
    // failAt kBlocks means the request itself gets the answer; silent leaves the queue empty at
    // that point, so the step's read comes up short and Err is QelERR_SHORT_READ rather than a
    // status.
    const Outcome outcomes[] = {
        {"request refused 4", kBlocks, 4, false, 4},
        {"block refused 24", 3, 24, false, 24},
        {"already written 3", kBlocks, 3, false, 3},
        {"request unanswered", kBlocks, 0, true, QelERR_SHORT_READ},
        {"block unanswered", 20, 0, true, QelERR_SHORT_READ},
    };
    for (const SendCase& c : kSends) {
        for (const Outcome& o : outcomes) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << o.what);
            StepRunner runner;
            PrepareSend(runner, c);
            if (o.failAt == kBlocks) {
                if (!o.silent) runner.port().Reply(Status(o.status));
            } else {
                runner.port().Reply(Status(1));
                // Accepts the request and blocks 0 to failAt − 1, so block failAt is the first one
                // that gets the outcome; with failAt 3 that is four Status(1) answers and then
                // Status(24).
                for (uint32_t block = 0; block < o.failAt; ++block) runner.port().Reply(Status(1));
                if (!o.silent) runner.port().Reply(Status(o.status));
            }
            runner.Run(c.state);
            auto records = runner.Records();
            ASSERT_FALSE(records.empty());
            const ProgressRecord& last = records.back();
            EXPECT_TRUE(EndsOperation(last));
            EXPECT_EQ(last.Err, o.err);
            EXPECT_EQ(last.DstCmd, c.tag);
            EXPECT_EQ(Title(last), c.failureTitle);
            // Only the final record may reach 100; all earlier progress stays below it.
            for (size_t i = 0; i + 1 < records.size(); ++i) EXPECT_LT(records[i].Val, 100u);
        }
    }
}

TEST(FileSend, ParameterLengthBeyondTheRecordIsRefused) {
    StepRunner runner;
    // One byte past the image area: the step must refuse before writing anything and publish a
    // single BAD_LENGTH record.
    runner.session().ParameterLength = QelPRM_IMAGE_AREA + 1;
    runner.Run(QelSEQ_PRMSEND);
    EXPECT_TRUE(runner.port().Writes().empty());
    auto records = runner.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Err, QelERR_BAD_LENGTH);
}

// ---------------------------------------------------------------------------------------------
// The writer's answers to a pulled file of 32 blocks.
Bytes ScriptPulledFile(StepRunner& runner, uint8_t seed) {
    // Queues acceptance, 32 item frames and Closing; the returned file lets the test compare what
    // the step stored.
    const Bytes file = Pattern(QelFILE_IMAGE_SIZE, seed);
    runner.port().Reply(Status(1));
    for (uint32_t block = 0; block < kBlocks; ++block)
        runner.port().Reply(
            Item(Bytes(file.begin() + block * 512, file.begin() + (block + 1) * 512)));
    runner.port().Reply(Closing());
    return file;
}

TEST(FileUpload, ParameterFileNamedByTheSettingLandsInTheRecord) {
    StepRunner runner;
    SessionBlock& s = runner.session();
    // The setting's bytes at offset 6 decide which parameter file is pulled, so the first write
    // must carry kPrmNumber.
    std::copy(kPrmNumber, kPrmNumber + 4, s.SettingImage + 6);
    s.DstSts = 25;
    const Bytes file = ScriptPulledFile(runner, 9);
    runner.Run(QelSEQ_PRMUPLOAD);
    EXPECT_EQ(runner.port().Writes()[0],
              Request(CMD_PRM_UPLOAD, Bytes(kPrmNumber, kPrmNumber + 4)));
    EXPECT_EQ(Bytes(s.Parameters.Image, s.Parameters.Image + file.size()), file);
    // The pull also sets ParameterLength to the full image size.
    EXPECT_EQ(s.ParameterLength, QelFILE_IMAGE_SIZE);
    auto records = runner.Records();
    // A parameter upload publishes no progress per block, only its completion.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(EndsOperation(records[0]));
    EXPECT_EQ(records[0].Err, 0u);
    EXPECT_EQ(Text(records[0]), "PRM File Up Load Command Completion");
}

TEST(FileUpload, ParameterUploadFailuresNameTheStep) {
    struct Case {
        std::vector<Bytes> answers;
        uint32_t err;
    };
    // Three ways to fail: the request refused with 5, a one-byte error item 34 after one good
    // block, and a script that ends after one item, so the next read comes up short.
    const Case cases[] = {
        {{Status(5)}, 5},
        {{Status(1), Item(Pattern(512, 0)), ErrorItem(34)}, 34},
        {{Status(1), Item(Pattern(512, 0))}, QelERR_SHORT_READ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        StepRunner runner;
        for (const Bytes& answer : c.answers) runner.port().Reply(answer);
        runner.Run(QelSEQ_PRMUPLOAD);
        auto records = runner.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].Err, c.err);
        // DstSts is never set in this test, and the failure record still names 14 in DstCmd.
        EXPECT_EQ(records[0].DstCmd, 14u);
        EXPECT_EQ(Title(records[0]), "Initialization failure");
        EXPECT_TRUE(EndsOperation(records[0]));
    }
}

TEST(FileUpload, SelectedSettingLandsInTheUploadedSetting) {
    StepRunner runner;
    SessionBlock& s = runner.session();
    s.SelectedSetNumber = 4;
    s.DstSts = 17;
    // Answers for ScriptMask come before and after the pull; the gang variant writes Mask(1) first
    // and Mask(0) last, which moves the request to index 1.
    ScriptMask(runner);
    const Bytes file = ScriptPulledFile(runner, 3);
    ScriptMask(runner);
    runner.Run(QelSEQ_SETUPLOAD);

    const auto writes = runner.port().Writes();
    const size_t request = qel::kGang ? 1 : 0;
    ASSERT_GT(writes.size(), request);
    EXPECT_EQ(writes[request], Request(CMD_SET_UPLOAD, Bytes{4}));
    if (qel::kGang) {
        EXPECT_EQ(writes.front(), Mask(1));
        EXPECT_EQ(writes.back(), Mask(0));
    }
    EXPECT_EQ(Bytes(s.UploadedSetting, s.UploadedSetting + file.size()), file);
    // Unlike the combined setting-and-parameter upload, this path sets SetUploadSelected.
    EXPECT_EQ(s.SetUploadSelected, 1u);
    auto records = runner.Records();
    // One progress record per block plus the two completion records; records[1] is the second
    // block at 3 %.
    ASSERT_EQ(records.size(), kBlocks + 2);
    EXPECT_EQ(Text(records[1]), "SET File Upload Command ...3 %");
    EXPECT_EQ(Title(records[kBlocks]), "Setting File Upload Completion");
    EXPECT_EQ(Text(records[kBlocks + 1]), "SET File Upload Command Completion");
    EXPECT_EQ(records[kBlocks].Final, 1u);
    EXPECT_EQ(records[kBlocks + 1].Final, 0u);
    EXPECT_TRUE(EndsOperation(records.back()));
}

TEST(FileUpload, EmptySlotFailsAndOnlyTheDefaultSlotDecidesTheDefaultsPresence) {
    struct Case {
        uint8_t selected;
        uint8_t status;
        uint32_t presentAfter;
    };
    // The default slot is 2 and was present.
    const Case cases[] = {{2, 6, 0}, {5, 6, 1}, {2, 16, 1}};
    // Only status 6 on the default slot clears DefaultSetPresent: slot 5 with status 6 leaves it
    // set, and so does slot 2 with status 16.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "slot " << int(c.selected) << " status " << int(c.status));
        StepRunner runner;
        SessionBlock& s = runner.session();
        s.DefaultSetNumber = 2;
        s.DefaultSetValid = 1;
        s.DefaultSetPresent = 1;
        s.SelectedSetNumber = c.selected;
        ScriptMask(runner);
        runner.port().Reply(Status(c.status));
        ScriptMask(runner);
        runner.Run(QelSEQ_SETUPLOAD);
        EXPECT_EQ(s.DefaultSetPresent, c.presentAfter);
        // WriterResult stays 1 even though the record reports the refusal in Err.
        EXPECT_EQ(s.WriterResult, 1);
        auto records = runner.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].Err, c.status);
        EXPECT_EQ(records[0].DstCmd, 17u);
        EXPECT_TRUE(EndsOperation(records[0]));
        if (qel::kGang) {
            EXPECT_EQ(runner.port().Writes().back(), Mask(0));
        }
    }
}

TEST(FileUpload, SettingWithItsParameterFileOrTheChosenListEntry) {
    for (bool settingPresent : {true, false}) {
        SCOPED_TRACE(settingPresent);
        StepRunner runner;
        SessionBlock& s = runner.session();
        s.DefaultSetNumber = 1;
        s.PrmCount = 2;
        std::memcpy(s.PrmList[1].Number, "\xAA\xBB\xCC\xDD", 4);
        s.SelectedPrmIndex = 1;
        s.SelectedPrmNumber = 0x01020304;
        Bytes setting;
        // When the setting is present its pull comes first and its offset-6 number picks the
        // parameter file; status 6 leaves it absent, and the step uses the chosen list entry
        // instead.
        if (settingPresent) {
            setting = Pattern(QelFILE_IMAGE_SIZE, 1);
            std::copy(kPrmNumber, kPrmNumber + 4, setting.begin() + 6);
            runner.port().Reply(Status(1));
            for (uint32_t block = 0; block < kBlocks; ++block)
                runner.port().Reply(Item(
                    Bytes(setting.begin() + block * 512, setting.begin() + (block + 1) * 512)));
            runner.port().Reply(Closing());
        } else {
            runner.port().Reply(Status(6));
        }
        const Bytes prm = ScriptPulledFile(runner, 2);
        runner.Run(QelSEQ_SETPRMUPLOAD);

        // DefaultSetPresent follows whether the setting pull succeeded; SetUploadSelected stays 0
        // on this path.
        EXPECT_EQ(s.DefaultSetPresent, settingPresent ? 1u : 0u);
        EXPECT_EQ(s.SetUploadSelected, 0u);
        const auto writes = runner.port().Writes();
        // A pull writes the request, one frame per item and a closing frame, so after the
        // setting's 32 items the parameter request is write 34; after a refused setting it is
        // write 1.
        const size_t prmIndex = settingPresent ? kBlocks + 2 : 1;
        ASSERT_GT(writes.size(), prmIndex);
        const Bytes prmRequest = writes[prmIndex];
        Bytes number;
        // Without a setting, the gang variant takes the number from PrmList[SelectedPrmIndex] and
        // the single variant from SelectedPrmNumber.
        if (settingPresent)
            number.assign(kPrmNumber, kPrmNumber + 4);
        else if (qel::kGang)
            number = {0xAA, 0xBB, 0xCC, 0xDD};
        else
            number = {0x04, 0x03, 0x02, 0x01};  // the session field as it lies in memory
        EXPECT_EQ(prmRequest, Request(CMD_PRM_UPLOAD, number));
        if (settingPresent) {
            EXPECT_EQ(Bytes(s.SettingImage, s.SettingImage + setting.size()), setting);
        }
        EXPECT_EQ(Bytes(s.Parameters.Image, s.Parameters.Image + prm.size()), prm);
        auto records = runner.Records();
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(Text(records.back()), "SET, PRM File Up Load Command Completion");
        EXPECT_EQ(records.back().Err, 0u);
        EXPECT_TRUE(EndsOperation(records.back()));
    }
}

// ---------------------------------------------------------------------------------------------
Bytes PrmEntry(uint8_t number, const std::string& name) {
    // A 36-byte list item: the file number at byte 3 and the name from byte 4, zero-filled so a
    // short name ends in a NUL; PrmEntry(2, "PRM-1") puts 2 at byte 3 and PRM-1 at bytes 4 to 8.
    Bytes payload(36, 0);
    payload[3] = number;
    std::copy(name.begin(), name.end(), payload.begin() + 4);
    return payload;
}

TEST(FileLists, ParameterListPullsOneItemPerFileAndNothingForAnEmptyList) {
    for (uint8_t count : {0, 2}) {
        SCOPED_TRACE(int(count));
        StepRunner runner;
        // The opening answer carries status 1 and the file count, which tells the step how many
        // items to pull.
        runner.port().Reply(Frame(0x01, Bytes{1, count}));
        for (uint8_t i = 0; i < count; ++i)
            runner.port().Reply(Item(PrmEntry(i + 1, "PRM-" + std::to_string(i))));
        // An empty list gets no items and no Closing, so only the request is written; two files
        // give the request, two pulls and a closing write, four in all.
        if (count) runner.port().Reply(Closing());
        runner.Run(QelSEQ_PRMLIST);
        EXPECT_EQ(runner.port().Writes().size(), count ? count + 2u : 1u);
        const SessionBlock& s = runner.session();
        EXPECT_EQ(s.PrmCount, count);
        if (count) {
            // Entries are stored in item order, so index 1 holds the second name.
            EXPECT_STREQ(s.PrmList[1].Name, "PRM-1");
        }
        auto records = runner.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(Text(records[0]), "PRM Name List Up Load Command Completion");
        EXPECT_EQ(records[0].Err, 0u);
        EXPECT_TRUE(EndsOperation(records[0]));
    }
}

TEST(FileLists, ParameterCountBeyondTheListIsCappedAndReported) {
    StepRunner runner;
    // One entry more than the list holds; every item is answered, yet PrmCount is capped and the
    // only record carries QelERR_BAD_LENGTH.
    const uint8_t count = QelPRM_LIST_SIZE + 1;
    runner.port().Reply(Frame(0x01, Bytes{1, count}));
    for (uint8_t i = 0; i < count; ++i) runner.port().Reply(Item(PrmEntry(i, "P")));
    runner.port().Reply(Closing());
    runner.Run(QelSEQ_PRMLIST);
    EXPECT_EQ(runner.session().PrmCount, QelPRM_LIST_SIZE);
    auto records = runner.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Err, QelERR_BAD_LENGTH);
    EXPECT_TRUE(EndsOperation(records[0]));
}

Bytes SetEntry(uint8_t slot, const std::string& second) {
    // A 65-byte list item: the slot number at byte 0 and the second name from byte 35, the rest
    // zero.
    Bytes payload(65, 0);
    payload[0] = slot;
    std::copy(second.begin(), second.end(), payload.begin() + 35);
    return payload;
}

TEST(FileLists, SettingListAlwaysPullsEightSlots) {
    StepRunner runner;
    runner.port().Reply(Status(1));
    for (uint8_t slot = 1; slot <= 8; ++slot)
        runner.port().Reply(Item(SetEntry(slot, slot % 3 == 0 ? "PRM" : (slot == 4 ? " x" : ""))));
    runner.port().Reply(Closing());
    runner.Run(QelSEQ_SETLIST);
    // The request, eight pulls and one closing write, however many slots are in use.
    EXPECT_EQ(runner.port().Writes().size(), 10u);
    EXPECT_EQ(runner.session().SetCount, 2u);  // slots 3 and 6; a leading blank is unused
    // All eight slots are stored by position even though only two count.
    EXPECT_EQ(runner.session().SetList[7].Slot, 8);
    auto records = runner.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Text(records[0]), "SET Name List Up Load Command Completion");
}

TEST(FileLists, BothListsStopAtARefusedParameterList) {
    StepRunner runner;
    // Status 34 in the count answer ends the combined step after its first write; the refusal goes
    // to WriterResult, and the record still has the combined completion text.
    runner.port().Reply(Frame(0x01, Bytes{34, 0}));
    runner.Run(QelSEQ_PRMSETLIST);
    EXPECT_EQ(runner.port().Writes().size(), 1u);
    EXPECT_EQ(runner.session().WriterResult, 34);
    auto records = runner.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Text(records[0]), "SET Default No Up Load Command Completion");
}

TEST(FileLists, ListsEndWithAFailureRecordWhenTheLinkFails) {
    for (uint32_t state : {QelSEQ_PRMLIST, QelSEQ_SETLIST, QelSEQ_PRMSETLIST}) {
        SCOPED_TRACE(state);
        StepRunner runner;
        // Each list gets an opening answer and one item, then nothing; a parameter count of 3
        // leaves two items unanswered.
        runner.port().Reply(state == QelSEQ_SETLIST ? Status(1) : Frame(0x01, Bytes{1, 3}));
        runner.port().Reply(state == QelSEQ_SETLIST ? Item(SetEntry(1, "A"))
                                                    : Item(PrmEntry(1, "A")));
        runner.Run(state);
        auto records = runner.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].Err, QelERR_SHORT_READ);
        EXPECT_TRUE(EndsOperation(records[0]));
    }
}

// ---------------------------------------------------------------------------------------------
TEST(FileDelete, OneSlotMode) {
    struct Case {
        uint8_t status;
        uint32_t err;  // of the record
    };
    // The gang writer's refusal stays in WriterResult; the single writer's is the result.
    const Case cases[] = {{1, 0}, {6, qel::kGang ? 0u : 6u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.status));
        StepRunner runner;
        // The slot number is the only payload byte of the delete request.
        runner.session().DeleteSetNumber = 6;
        runner.port().Reply(Status(c.status));
        runner.Run(QelSEQ_SETDELETE);
        EXPECT_EQ(runner.port().Writes(), (std::vector<Bytes>{Request(CMD_SET_DELETE, Bytes{6})}));
        // WriterResult holds the writer's status in both variants.
        EXPECT_EQ(runner.session().WriterResult, c.status);
        auto records = runner.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].Err, c.err);
        EXPECT_TRUE(EndsOperation(records[0]));
        EXPECT_EQ(Title(records[0]),
                  c.err ? "Setting File Delete Failed" : "Setting File Delete Completion");
        EXPECT_EQ(Text(records[0]),
                  c.err ? "SET File Delete Command Failed" : "SET File Delete Command Completion");
    }
}

TEST(FileDelete, MarkingModeDeletesTheMarkedSlotsOfTheGangWriter) {
    if (!qel::kGang) GTEST_SKIP() << "the single writer deletes one slot only";
    struct Case {
        std::vector<uint8_t> slotBytes;
        std::vector<uint8_t> statuses;
        std::vector<Bytes> frames;
        uint8_t writerResult;
    };
    const Case cases[] = {
        {{0x01, 0x02}, {}, {}, 1},  // nothing marked: nothing sent
        {{0x12, 0x05, 0x87},
         {1, 1},
         {Request(CMD_SET_DELETE, Bytes{2}), Request(CMD_SET_DELETE, Bytes{7})},
         1},
        {{0x12, 0x87}, {24}, {Request(CMD_SET_DELETE, Bytes{2})}, 24},  // stops at a refusal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames.size());
        StepRunner runner;
        SessionBlock& s = runner.session();
        // DeleteMode 9 selects the marking path; the 77 shows that the step sets WriterResult even
        // when it sends nothing.
        s.DeleteMode = 9;
        s.WriterResult = 77;
        // Only the listed entries are filled; in these cases the entries 0x12 and 0x87 lead to
        // deletes of slots 2 and 7, while 0x01, 0x02 and 0x05 send nothing.
        for (size_t i = 0; i < c.slotBytes.size(); ++i) s.SetList[i].Slot = c.slotBytes[i];
        // One status per expected delete; a refusal ends the loop, so the 0x87 entry of the last
        // case is never sent, its status lands in WriterResult, and Err stays 0.
        for (uint8_t status : c.statuses) runner.port().Reply(Status(status));
        runner.Run(QelSEQ_SETDELETE);
        EXPECT_EQ(runner.port().Writes(), c.frames);
        EXPECT_EQ(s.WriterResult, c.writerResult);
        auto records = runner.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].Err, 0u);
    }
}

TEST(FileDelete, LinkFailureIsReportedAsAFailedDelete) {
    StepRunner runner;
    // No answer is queued, so the delete's read comes up short.
    runner.Run(QelSEQ_SETDELETE);
    auto records = runner.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Err, QelERR_SHORT_READ);
    EXPECT_EQ(Text(records[0]), "SET File Delete Command Failed");
}

// ---------------------------------------------------------------------------------------------
TEST(DefaultSlot, GetReadsTheSlotAndLeavesTheWriterResult) {
    struct Case {
        uint8_t slot;
        uint32_t valid;
    };
    // 0xFF reads as no valid default, yet it is still copied into both slot fields.
    for (const Case& c : {Case{4, 1}, Case{0xFF, 0}}) {
        SCOPED_TRACE(int(c.slot));
        StepRunner runner;
        SessionBlock& s = runner.session();
        // 77 must survive: getting the default leaves WriterResult alone.
        s.WriterResult = 77;
        runner.port().Reply(Frame(0x01, Bytes{c.slot}));
        runner.Run(QelSEQ_SETDEFAULTGET);
        EXPECT_EQ(runner.port().Writes(),
                  (std::vector<Bytes>{Bytes{0x12, 0x00, 0x00, 0x2D, 0x30}}));
        EXPECT_EQ(s.DefaultSetValid, c.valid);
        EXPECT_EQ(s.DefaultSetNumber, c.slot);
        EXPECT_EQ(s.ActiveSetNumber, c.slot);
        EXPECT_EQ(s.WriterResult, 77);
        auto records = runner.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(Text(records[0]), "SET Default No Getting Command Completion");
        EXPECT_TRUE(EndsOperation(records[0]));
    }
}

TEST(DefaultSlot, SetSendsSixBytesWithALengthOfZero) {
    struct Case {
        uint8_t status;
        uint32_t err;
    };
    for (const Case& c : {Case{1, 0}, Case{7, 7}}) {
        SCOPED_TRACE(int(c.status));
        StepRunner runner;
        runner.session().DefaultSetNumber = 3;
        runner.port().Reply(Status(c.status));
        runner.Run(QelSEQ_SETDEFAULTSET);
        EXPECT_EQ(runner.port().Writes(),
                  (std::vector<Bytes>{Bytes{0x06, 0x00, 0x00, 0x03, 0x01, 0x79}}));
        auto records = runner.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].Err, c.err);
        EXPECT_TRUE(EndsOperation(records[0]));
        EXPECT_EQ(Text(records[0]), c.err ? "ERROR: Specified setting file has already been set up "
                                            "in the default, now "
                                          : "SET Default No Setting Command Completion");
    }
}

TEST(DefaultSlot, LinkFailureEndsBothWithAFailureRecord) {
    for (uint32_t state : {QelSEQ_SETDEFAULTGET, QelSEQ_SETDEFAULTSET}) {
        SCOPED_TRACE(state);
        StepRunner runner;
        // Here the write itself fails, which reports QelERR_LINK_CLOSED rather than the short read
        // of an unanswered request.
        runner.port().FailWrite();
        runner.Run(state);
        auto records = runner.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].Err, QelERR_LINK_CLOSED);
        EXPECT_TRUE(EndsOperation(records[0]));
    }
}

}  // namespace
