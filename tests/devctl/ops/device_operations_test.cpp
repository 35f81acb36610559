// Device operations driven through the exports against the in-process writer simulator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devctl/variant.h"
#include "messages/messages.h"
#include "support/session_fixture.h"
#include "support/sim_port.h"
#include "support/sim_seed.h"

namespace {

using qeltest::IsFinal;
using qeltest::SessionFixture;

// The simulator is built as a gang or a single writer to match the variant the library was
// compiled for.
constexpr sim::Variant kSimVariant = qel::kGang ? sim::Variant::Gang : sim::Variant::Single;
// Written into DstSts and CompletionTag before each device command; the final record must return
// it in DstCmd.
constexpr uint32_t kEpvTag = 8;

std::string Text(const ProgressRecord& r) {
    return r.Text;
}
std::string Title(const ProgressRecord& r) {
    return r.Title;
}

// A session on one simulated writer, initialized.
class DeviceOperations : public ::testing::Test {
  protected:
    // Adds one simulated writer, opens a session on it, resets the session and runs
    // initialization. Messages are switched to English so the texts compare against the English
    // strings. Records are collected up to the first final one that has an error or Final == 1.
    void Start(sim::WriterOptions options) {
        writers_.Add(options);
        fixture_ = std::make_unique<SessionFixture>(SessionFixture::ActiveDriver{});
        s()->EnglishMessages = 1;
        ASSERT_EQ(fixture_->Reset().Err, 0u);
        QelStartCmd(s(), 0);
        initRecords_ = fixture_->Until(
            [](const ProgressRecord& r) { return IsFinal(r) && (r.Err != 0 || r.Final == 1); });
        // A successful initialization ends with two completion records.
        if (!initRecords_.empty() && initRecords_.back().Final == 1)
            if (auto second = fixture_->Next()) initRecords_.push_back(*second);
    }
    void StartReady(sim::Faults faults = {}) {
        auto options = qeltest::ReadySimOptions(kSimVariant);
        options.faults = faults;
        Start(options);
    }
    SessionBlock* s() { return fixture_->session(); }
    sim::Writer& writer() { return writers_.At(0); }

    // The two stages of a device command, then the progress poll; the records of the last two.
    std::vector<ProgressRecord> RunDeviceCommand(uint32_t (*command)(SessionBlock*, uint32_t),
                                                 uint32_t enabledMask = 0xFF) {
        // Bit i of the mask enables socket i (>> binds tighter than &): 0xFD clears bit 1 and so
        // disables socket index 1 only.
        for (uint32_t i = 0; i < QelSOCKETS; ++i) s()->SocketEnabled[i] = enabledMask >> i & 1;
        fixture_->Reset();
        s()->DstSts = kEpvTag;
        s()->CompletionTag = kEpvTag;
        command(s(), 0);
        std::vector<ProgressRecord> records =
            fixture_->Until([](const ProgressRecord& r) { return r.Val == 2 || IsFinal(r); });
        if (records.empty() || IsFinal(records.back())) return records;
        // The poll runs the operation to its end, and its records are appended after those of the
        // start.
        QelProgress(s(), 0);
        auto poll = fixture_->UntilFinal();
        records.insert(records.end(), poll.begin(), poll.end());
        return records;
    }

    qeltest::SimWriters writers_;
    std::unique_ptr<SessionFixture> fixture_;
    std::vector<ProgressRecord> initRecords_;
};

TEST_F(DeviceOperations, InitializationLoadsTheWriterAndEndsTwice) {
    StartReady();
    // Six is the smallest count the checks below need: the milestones plus the two completion
    // records.
    ASSERT_GE(initRecords_.size(), 6u);
    EXPECT_EQ(Text(initRecords_[0]), "Initialization ...");
    EXPECT_EQ(initRecords_[0].Val, 1u);
    std::vector<uint32_t> milestones;
    for (const auto& r : initRecords_)
        if (Title(r) == "Initialization ...") milestones.push_back(r.Val);
    // Gang writers report one more milestone, 99, than single writers.
    const std::vector<uint32_t> expected = qel::kGang ? std::vector<uint32_t>{1, 25, 50, 75, 99}
                                                      : std::vector<uint32_t>{1, 25, 50, 75};
    EXPECT_EQ(milestones, expected);
    for (size_t i : {initRecords_.size() - 2, initRecords_.size() - 1}) {
        EXPECT_EQ(Text(initRecords_[i]), "Initialization Completion");
        EXPECT_EQ(Title(initRecords_[i]), "Initialization Completion");
        EXPECT_TRUE(IsFinal(initRecords_[i]));
    }
    // Of the two completion records, the first carries Final 1 and the second Final 0.
    EXPECT_EQ(initRecords_[initRecords_.size() - 2].Final, 1u);
    EXPECT_EQ(initRecords_.back().Final, 0u);
    EXPECT_EQ(s()->DefaultSetPresent, 1u);
    EXPECT_EQ(s()->DefaultSetNumber, 1u);
    EXPECT_EQ(s()->PrmCount, 1u);
    EXPECT_STREQ(s()->PrmList[0].Name, "PRM-A");
    // Byte 6 of the setting and of the loaded parameter image must both be 0x11, which shows that
    // the parameter file loaded is the one the setting names.
    EXPECT_EQ(s()->SettingImage[6], 0x11);
    EXPECT_EQ(s()->Parameters.Image[6], 0x11);  // the parameter file the setting names
    EXPECT_NE(s()->WriterIdent[0], '\0');
}

TEST_F(DeviceOperations, EpvOnEverySocketEndsWithTheCompletionTag) {
    StartReady();
    auto records = RunDeviceCommand(QelFlshEPV);
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records[0].Val, 2u);
    EXPECT_EQ(Title(records[0]), "Epv ...");
    EXPECT_EQ(Text(records[0]), "EPV Command ...");
    EXPECT_EQ(records[0].DstSts, kEpvTag);
    const ProgressRecord& final = records.back();
    EXPECT_EQ(final.Err, 0u);
    EXPECT_EQ(final.DstCmd, kEpvTag);
    EXPECT_EQ(Text(final), "PROGRESS 100 Completion");
    EXPECT_EQ(Title(final), "Epv Completion");
    for (uint32_t i = 0; i < qel::kTraits.socketCount; ++i) {
        EXPECT_EQ(s()->Sockets[i].Done, 1u) << i;
        EXPECT_EQ(s()->Sockets[i].SocketError, 0u) << i;
    }
    // Every record between start and end is progress of the same request.
    for (size_t i = 1; i + 1 < records.size(); ++i) {
        EXPECT_EQ(records[i].Err, 0u);
        EXPECT_LT(records[i].Val, 100u);
    }
}

TEST_F(DeviceOperations, ProgramAndVerifyAnnounceThemselvesFirst) {
    StartReady();
    auto records = RunDeviceCommand(QelFlshProgram);
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(Text(records[0]), "PROGRAM Command ...");
    // PROGRAM first announces itself with Val 20, and the Val 2 acceptance record follows it.
    EXPECT_EQ(records[0].Val, 20u);
    EXPECT_EQ(records[1].Val, 2u);
    EXPECT_EQ(records.back().Err, 0u);
    records = RunDeviceCommand(QelFlshVerify);
    EXPECT_EQ(Text(records[0]), "VERIFY Command ...");
    EXPECT_EQ(records.back().Err, 0u);
}

struct SocketCase {
    const char* name;
    std::vector<sim::TargetFault> faults;
    uint32_t enabledMask;
    uint32_t expectedErr;
};

class SocketOutcomes : public DeviceOperations, public ::testing::WithParamInterface<SocketCase> {};

// Starts with the given target faults, runs a blank check on the masked sockets, and expects the
// final record to carry the first failing code. A nonzero code must also come with the target's
// English text, the target error title and the completion tag.
TEST_P(SocketOutcomes, FinalRecordCarriesTheFirstFailure) {
    const SocketCase& c = GetParam();
    sim::Faults faults;
    faults.targets = c.faults;
    StartReady(faults);
    auto records = RunDeviceCommand(QelFlshBlnk, c.enabledMask);
    ASSERT_FALSE(records.empty());
    const ProgressRecord& final = records.back();
    EXPECT_TRUE(IsFinal(final));
    EXPECT_EQ(final.Err, c.expectedErr) << c.name;
    if (c.expectedErr != 0) {
        EXPECT_EQ(Text(final), qel::messages::TargetStatusText(c.expectedErr, true));
        EXPECT_EQ(Title(final), "Error notice from the Target");
        EXPECT_EQ(final.DstCmd, kEpvTag);
    }
}

std::vector<SocketCase> SocketCases() {
    if constexpr (qel::kGang) {
        return {
            {"all ok", {}, 0xFF, 0},
            {"43 in the answer on socket 3", {{3, 0, 43, true}}, 0xFF, 43},
            {"43 during the poll on socket 3", {{3, 0, 43, false}}, 0xFF, 43},
            {"44 on socket 5", {{5, 0, 44, true}}, 0xFF, 44},
            {"failing socket disabled", {{2, 0, 43, true}}, 0xFD, 0},
            {"every socket failing",
             {{1, 0, 40, false},
              {2, 0, 41, false},
              {3, 0, 42, false},
              {4, 0, 43, false},
              {5, 0, 44, false},
              {6, 0, 45, false},
              {7, 0, 40, false},
              {8, 0, 40, false}},
             0xFF,
             40},
        };
    } else {
        return {
            {"ok", {}, 1, 0},
            {"43 during the poll", {{1, 0, 43, false}}, 1, 43},
        };
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SocketOutcomes, ::testing::ValuesIn(SocketCases()),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             // Test names in gtest may hold only letters, digits and underscores,
                             // so "all ok" becomes "all_ok".
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST_F(DeviceOperations, LinkDroppedDuringThePollEndsWith122) {
    auto options = qeltest::ReadySimOptions(kSimVariant);
    options.speed = 1;  // the operation must still run when the link drops
    Start(options);
    for (uint32_t i = 0; i < QelSOCKETS; ++i) s()->SocketEnabled[i] = 1;
    fixture_->Reset();
    s()->DstSts = s()->CompletionTag = kEpvTag;
    QelFlshEPV(s(), 0);
    // The drop is armed only after the start record, so the third frame after it falls inside the
    // poll and not the start.
    auto start = fixture_->Until([](const ProgressRecord& r) { return r.Val == 2 || IsFinal(r); });
    ASSERT_EQ(start.back().Val, 2u);
    sim::Faults faults;
    faults.dropAfterFrames = 3;
    writer().SetFaults(faults);
    QelProgress(s(), 0);
    auto records = fixture_->UntilFinal();
    ASSERT_FALSE(records.empty());
    if constexpr (qel::kGang) {
        EXPECT_EQ(records.back().Err, QelERR_SHORT_READ);
        EXPECT_EQ(Text(records.back()),
                  "A wrong point occurred in the communications with the target");
    } else {
        // 46 is the first target code with no text, so the single variant shows any code from it
        // upward under the generic text.
        EXPECT_GE(records.back().Err, 46u);  // a link code, shown as "other errors"
        EXPECT_EQ(Text(records.back()), "They are other errors ");
    }
}

TEST_F(DeviceOperations, WriterWithoutDefaultSettingRefusesDeviceCommands) {
    auto options = qeltest::ReadySimOptions(kSimVariant);
    // Without the seed the simulated writer has no default setting; initialization must still
    // succeed, yet later device commands must be refused.
    options.seed.reset();
    Start(options);
    ASSERT_FALSE(initRecords_.empty());
    EXPECT_EQ(initRecords_.back().Err, 0u);
    EXPECT_EQ(s()->DefaultSetPresent, 0u);
    if constexpr (qel::kGang) {
        EXPECT_EQ(s()->ButtonMask, 1);
    }
    auto records = RunDeviceCommand(QelFlshBlnk);
    ASSERT_FALSE(records.empty());
    EXPECT_NE(records.back().Err, 0u);
    EXPECT_TRUE(IsFinal(records.back()));
}

struct InitFailureCase {
    const char* name;
    uint8_t command;
    uint8_t code;
    uint32_t dstCmd;
    // -1 is passed through as the fault's last field unchanged.
    uint32_t frame = 0;  // 0: the first answer; n: the n-th pulled item is an error item
};

class InitializationFailures : public DeviceOperations,
                               public ::testing::WithParamInterface<InitFailureCase> {};

TEST_P(InitializationFailures, ReportTheFailingStep) {
    const InitFailureCase& c = GetParam();
    sim::Faults faults;
    // Each case injects one writer error on the named command, and the last record must then
    // report that code with the step it expects in DstCmd.
    faults.writer.push_back({c.command, c.code, c.frame, -1});
    StartReady(faults);
    ASSERT_FALSE(initRecords_.empty());
    const ProgressRecord& last = initRecords_.back();
    EXPECT_EQ(last.Err, c.code) << c.name;
    EXPECT_EQ(last.DstCmd, c.dstCmd) << c.name;
    EXPECT_EQ(Title(last), "Initialization failure");
    EXPECT_EQ(Text(last), qel::messages::WriterErrorText(c.code, true));
}

INSTANTIATE_TEST_SUITE_P(Table, InitializationFailures,
                         ::testing::Values(InitFailureCase{"prm_list", CMD_PRM_LIST, 34, 15},
                                           InitFailureCase{"set_upload", CMD_SET_UPLOAD, 35, 17},
                                           InitFailureCase{"prm_upload", CMD_PRM_UPLOAD, 34, 14},
                                           // Error items where the start exchange and the
                                           // setting list expect items of fixed length.
                                           InitFailureCase{"start_ident", CMD_START, 34, 0, 1},
                                           InitFailureCase{"start_info", CMD_START, 35, 0, 2},
                                           InitFailureCase{"set_slot", CMD_SET_LIST, 34, 17, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceOperations, SocketFaultAtStartIsStepTwelve) {
    // Gang only, since this case needs a socket beyond the single writer's one.
    if constexpr (!qel::kGang) GTEST_SKIP() << "gang writers only";
    sim::Faults faults;
    faults.faultySockets = {4};
    StartReady(faults);
    const ProgressRecord& last = initRecords_.back();
    // A faulty socket at start ends initialization with writer code 15, and both DstSts and DstCmd
    // report step 12.
    EXPECT_EQ(last.Err, 15u);
    EXPECT_EQ(last.DstSts, 12u);
    EXPECT_EQ(last.DstCmd, 12u);
    EXPECT_EQ(Text(last), qel::messages::WriterErrorText(15, true));
}

TEST_F(DeviceOperations, LinkDroppedDuringInitializationEndsTheOperation) {
    sim::Faults faults;
    // After two frames the link drops, and the start exchange fails at milestone 25; the record
    // before the last reports the failure and the last ends the operation.
    faults.dropAfterFrames = 2;
    StartReady(faults);
    ASSERT_GE(initRecords_.size(), 2u);
    const ProgressRecord& before = initRecords_[initRecords_.size() - 2];
    EXPECT_EQ(Text(before), "Initialization startcmd failure");
    EXPECT_EQ(before.Val, 25u);
    EXPECT_NE(initRecords_.back().Err, 0u);
    EXPECT_TRUE(IsFinal(initRecords_.back()));
}

TEST_F(DeviceOperations, ShortOperations) {
    StartReady();
    // Each of these operations ends with one record, taken with Next and not Until.
    QelFlshBuildNo(s(), 0);
    auto build = fixture_->Next();
    ASSERT_TRUE(build);
    EXPECT_EQ(Text(*build), "Build No Command Completion");
    EXPECT_EQ(build->Err, 0u);

    QelCheckSum(s(), 0);
    auto checksum = fixture_->Next();
    ASSERT_TRUE(checksum);
    EXPECT_EQ(Text(*checksum), "Check Sum Command Completion");
    EXPECT_EQ(checksum->Err, 0u);

    QelFlshGUIQuit(s());
    auto quit = fixture_->Next();
    ASSERT_TRUE(quit);
    EXPECT_EQ(Text(*quit), "Quit Command Completion");
    EXPECT_EQ(Title(*quit), "Quit Completion");
}

TEST_F(DeviceOperations, DeviceChecksumAndSignatureReachTheSockets) {
    StartReady();
    auto records = RunDeviceCommand(QelFlashCheckSum);
    EXPECT_EQ(records.back().Err, 0u);
    EXPECT_EQ(Title(records[0]), "Device Check Sum");
    records = RunDeviceCommand(QelFlshSigread);
    EXPECT_EQ(records.back().Err, 0u);
    // A nonzero first signature byte shows that the signature read stored data in the socket
    // state.
    EXPECT_NE(s()->Sockets[0].SignatureBytes[0], 0);
}

TEST_F(DeviceOperations, SerialNumberEpvWritesTheValueIntoTheTarget) {
    StartReady();
    s()->SerialStart = 0x10;
    s()->SerialKind = 2;
    if constexpr (qel::kGang) {
        // Gang sessions take a value for each socket, so each pair's second entry is set; single
        // sessions use one SerialValue.
        for (auto& pair : s()->SocketSerials) pair[1] = 0xBEEF;
    } else {
        s()->SerialValue = 0xBEEF;
    }
    auto records = RunDeviceCommand(QelFlshEXPEPV);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().Err, 0u) << records.back().Text;
    const sim::Target target = writer().TargetIn(1);
    const auto& flash = target.Flash();
    // Guards the indexing below: 0x11 must be a valid index.
    ASSERT_GT(flash.size(), 0x11u);
    // 0xBEEF at offset 0x10 lands as EF BE, least significant byte first.
    EXPECT_EQ(flash[0x10], 0xEF);  // least significant byte first
    EXPECT_EQ(flash[0x11], 0xBE);
}

}  // namespace
