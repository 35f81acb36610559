// The transfer exports through the worker thread against a simulated writer: each request
// reaches its step, announces itself where it should and ends with its completion.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "devctl/variant.h"
#include "support/session_fixture.h"
#include "support/sim_port.h"
#include "support/sim_seed.h"

namespace {

using qeltest::SessionFixture;
using qeltest::SimWriters;

sim::Variant Variant() {
    // Picks the simulated writer that matches the variant this build targets, so both sides speak
    // the same frames.
    return qel::kGang ? sim::Variant::Gang : sim::Variant::Single;
}

// The end of a transfer: a failure, or the completion that is not marked Final.
bool TransferEnded(const ProgressRecord& r) {
    // Completions come in pairs, Final 1 and then Final 0, so waiting for Final 0 collects the
    // whole completion; a failure record ends the wait at once.
    return r.Val == 100 && r.Max == 100 && (r.Err != 0 || r.Final == 0);
}

struct Exported {
    const char* name;
    // The export under test; the test expects 0 from it and then collects the transfer's records
    // from the worker.
    uint32_t (*call)(SessionBlock*, uint32_t);
    uint32_t state;
    const char* lastText;
};

TEST(TransferExports, EachRequestRunsItsTransfer) {
    const Exported requests[] = {
        {"QelPRMListUpLoad", QelPRMListUpLoad, QelSEQ_PRMLIST,
         "PRM Name List Up Load Command Completion"},
        {"QelSETListUpLoad", QelSETListUpLoad, QelSEQ_SETLIST,
         "SET Name List Up Load Command Completion"},
        {"QelPRMSETListUpLoad", QelPRMSETListUpLoad, QelSEQ_PRMSETLIST,
         "SET Default No Up Load Command Completion"},
        {"QelSETDefaultGet", QelSETDefaultGet, QelSEQ_SETDEFAULTGET,
         "SET Default No Getting Command Completion"},
        {"QelHexInfoUpLoad", QelHexInfoUpLoad, QelSEQ_HEXINFO,
         "HEX File Infomation Upload Command Completion"},
        {"QelPRMUpLoad", QelPRMUpLoad, QelSEQ_PRMUPLOAD, "PRM File Up Load Command Completion"},
        {"QelSETPRMUpLoad", QelSETPRMUpLoad, QelSEQ_SETPRMUPLOAD,
         "SET, PRM File Up Load Command Completion"},
        {"QelLogInfoUpLoad", QelLogInfoUpLoad, QelSEQ_LOGINFO,
         "Log data Infomation Upload Command Completion"},
        {"QelLogCntClear", QelLogCntClear, QelSEQ_LOGCLEAR, "Log OK/NG cnt Clear Completion"},
    };
    SimWriters writers;
    writers.Add(qeltest::ReadySimOptions(Variant()));
    SessionFixture fixture{SessionFixture::ActiveDriver{}};
    SessionBlock* s = fixture.session();
    s->EnglishMessages = 1;
    // The session must reset without error before any transfer runs.
    ASSERT_EQ(fixture.Reset().Err, 0u);
    // Slot 1 is the default, and the bytes written at offset 6 of the setting image name the
    // parameter file that the parameter and combined uploads request.
    s->DefaultSetNumber = 1;
    std::memcpy(s->SettingImage + 6, "\x11\x22\x33\x44", 4);  // the seeded parameter file
    for (const Exported& request : requests) {
        SCOPED_TRACE(request.name);
        // A separate DstSts per request ties each transfer's last record to its own call.
        s->DstSts = 40 + request.state;
        ASSERT_EQ(request.call(s, 0), 0u);
        auto records = fixture.Until(TransferEnded);
        ASSERT_FALSE(records.empty());
        const ProgressRecord& last = records.back();
        EXPECT_TRUE(TransferEnded(last));
        EXPECT_EQ(last.Err, 0u) << last.Text;
        EXPECT_EQ(last.Seq, request.state);
        EXPECT_EQ(last.DstSts, 40 + request.state);
        EXPECT_STREQ(last.Text, request.lastText);
    }
}

TEST(TransferExports, DownloadAndFirmwareAnnounceThemselvesAtOnePercent) {
    SimWriters writers;
    writers.Add(qeltest::ReadySimOptions(Variant()));
    SessionFixture fixture{SessionFixture::ActiveDriver{}};
    SessionBlock* s = fixture.session();
    s->EnglishMessages = 1;
    ASSERT_EQ(fixture.Reset().Err, 0u);

    // Twenty 512-byte blocks serve as both the HEX image and the firmware image.
    std::vector<uint8_t> image = qeltest::simseed::PatternImage(20 * 512);
    std::strcpy(s->ImageFileName, "APP.hex");
    s->ImageBuffer = image.data();
    s->ImageLength = uint32_t(image.size());
    s->DefaultSetNumber = 1;
    s->DstSts = 21;
    struct Case {
        const char* name;
        uint32_t (*call)(SessionBlock*, uint32_t);
        uint32_t state;
        const char* firstText;
        uint32_t err;
    };
    const Case cases[] = {
        // The image information does not describe these bytes: the writer refuses the image
        // at the end of each attempt with a CRC error.
        {"QelHexDownLoad", QelHexDownLoad, QelSEQ_HEXDOWNLOAD, "HEX File Download Command ...", 16},
        {"QelFIRMUpdate", QelFIRMUpdate, qel::kGang ? QelSEQ_FIRMUPDATE : QelSEQ_SBUTTONINFO,
         "Firmware Update Command ...", 0},
    };
    s->FirmwareImage = image.data();
    s->FirmwareLength = uint32_t(image.size());
    s->FirmwareTarget = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.call(s, 0), 0u);
        auto records = fixture.Until(TransferEnded);
        ASSERT_GE(records.size(), 2u);
        EXPECT_STREQ(records[0].Text, c.firstText);
        // The first record is the announcement at Val 1, ahead of any block progress.
        EXPECT_EQ(records[0].Val, 1u);
        EXPECT_EQ(records.back().Seq, c.state);
        EXPECT_EQ(records.back().Err, c.err) << records.back().Text;
    }
}

}  // namespace
