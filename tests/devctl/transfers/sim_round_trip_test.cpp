// Round trips through the simulated writer: what goes down comes back the same, and a link
// that drops at a chosen frame ends every transfer with a failure record.
#include <gtest/gtest.h>

#include <boost/crc.hpp>
#include <cstring>
#include <memory>

#include "devctl/variant.h"
#include "step_runner.h"
#include "support/sim_port.h"
#include "support/sim_seed.h"

namespace {

using namespace qeltest;
using namespace std::chrono_literals;

// Chooses the simulated writer variant that matches the build, so frames such as the mask agree
// with what the code under test sends.
sim::Variant Variant() {
    return qel::kGang ? sim::Variant::Gang : sim::Variant::Single;
}

// A step runner whose link is a simulated writer ready for device commands (default setting in
// slot 1 with its parameter file, range 0..0xFFF, a pattern image).
class SimSession {
  public:
    // Creates the simulated writer and reports a creation failure through ADD_FAILURE. It wraps
    // the writer in a SimPort named "SIM" with the given read time-out, then marks slot 1 as the
    // default, valid, active and present setting.
    explicit SimSession(sim::WriterOptions options = ReadySimOptions(Variant()),
                        std::chrono::milliseconds readTimeout = 1000ms) {
        auto created = sim::Writer::Create(options);
        if (!created.ok()) ADD_FAILURE() << created.error().text;
        writer_ = std::move(created.value());
        runner_ =
            std::make_unique<StepRunner>(std::make_unique<SimPort>(writer_, "SIM", readTimeout));
        SessionBlock& s = runner_->session();
        s.DefaultSetNumber = 1;
        s.DefaultSetValid = 1;
        s.ActiveSetNumber = 1;
        s.DefaultSetPresent = 1;
    }
    StepRunner& runner() { return *runner_; }
    SessionBlock& session() { return runner_->session(); }
    sim::Writer& writer() { return *writer_; }
    // Runs a step and returns its last record.
    ProgressRecord Run(uint32_t state) {
        runner_->Run(state);
        auto records = runner_->Records();
        EXPECT_FALSE(records.empty());
        return records.empty() ? ProgressRecord{} : records.back();
    }

  private:
    // The writer is handed to the SimPort and is also reachable through writer(), where tests
    // check it, for example with Dropped().
    std::shared_ptr<sim::Writer> writer_;
    std::unique_ptr<StepRunner> runner_;
};

// CRC-32 with polynomial 0x04C11DB7, initial value and final XOR 0xFFFFFFFF and no reflection: the
// CRC-32/BZIP2 parameters.
uint32_t Crc32Bzip2(const Bytes& bytes) {
    boost::crc_optimal<32, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, false, false> crc;
    crc.process_bytes(bytes.data(), bytes.size());
    return crc.checksum();
}

// Download, upload and then information. Before each later step the fields it should fill are
// cleared, so the length, end address, CRC and timestamp checked afterwards come from the writer.
TEST(SimRoundTrip, ImageDownloadedComesBackWithItsInformation) {
    SimSession sim;
    SessionBlock& s = sim.session();
    Bytes image = Pattern(64 * 512, 0x33);
    Bytes upload(QelUPLOAD_BUFFER_SIZE, 0);
    std::strcpy(s.ImageFileName, "ROUNDTRIP.hex");
    s.ImageBuffer = image.data();
    s.ImageLength = uint32_t(image.size());
    s.ImageEndAddress = uint32_t(image.size() - 1);
    s.ImageCrc = Crc32Bzip2(image);
    std::memcpy(s.ImageTimestamp, "20250314159265", 14);
    s.UploadBuffer = upload.data();

    ProgressRecord done = sim.Run(QelSEQ_HEXDOWNLOAD);
    ASSERT_EQ(done.Err, 0u) << done.Text;
    // The CRC is saved because the information step overwrites ImageCrc, and the two are compared
    // at the end.
    const uint32_t crc = s.ImageCrc;

    s.ImageLength = 0;
    done = sim.Run(QelSEQ_HEXUPLOAD);
    ASSERT_EQ(done.Err, 0u) << done.Text;
    EXPECT_EQ(s.ImageLength, image.size());
    EXPECT_EQ(s.ImageEndAddress, image.size() - 1);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), upload.begin()));

    s.ImageCrc = 0;
    std::memset(s.ImageTimestamp, 0, sizeof s.ImageTimestamp);
    done = sim.Run(QelSEQ_HEXINFO);
    ASSERT_EQ(done.Err, 0u) << done.Text;
    EXPECT_STREQ(s.StoredImageName, "ROUNDTRIP.hex");
    EXPECT_EQ(std::string(s.ImageTimestamp, 14), "20250314159265");
    EXPECT_EQ(s.ImageCrc, crc);
}

// The parameter file is sent, the local copy is cleared and the upload is given the same four
// bytes at offset 6 in SettingImage. The file is then expected to come back and appear among the
// listed numbers.
TEST(SimRoundTrip, ParameterFileSentComesBackAndIsListed) {
    SimSession sim;
    SessionBlock& s = sim.session();
    const Bytes prm = simseed::MakePrm({0x55, 0x66, 0x77, 0x88}, "PRM-ROUND");
    std::memcpy(s.Parameters.Image, prm.data(), prm.size());
    s.ParameterLength = uint32_t(prm.size());
    ASSERT_EQ(sim.Run(QelSEQ_PRMSEND).Err, 0u);

    std::memset(s.Parameters.Image, 0, prm.size());
    std::memcpy(s.SettingImage + 6, prm.data() + 6, 4);
    ASSERT_EQ(sim.Run(QelSEQ_PRMUPLOAD).Err, 0u);
    EXPECT_EQ(Bytes(s.Parameters.Image, s.Parameters.Image + prm.size()), prm);

    ASSERT_EQ(sim.Run(QelSEQ_PRMLIST).Err, 0u);
    bool listed = false;
    for (uint32_t i = 0; i < s.PrmCount; ++i)
        listed |= std::memcmp(s.PrmList[i].Number, prm.data() + 6, 4) == 0;
    EXPECT_TRUE(listed);
}

// The setting goes to slot 2 and is uploaded back from slot 2. The list then holds two settings,
// the seeded slot 1 and this one, and the default stays slot 1.
TEST(SimRoundTrip, SettingSentComesBackAndFillsItsSlot) {
    SimSession sim;
    SessionBlock& s = sim.session();
    simseed::SettingRecipe recipe;
    recipe.name = "SET-ROUND";
    const Bytes setting = simseed::MakeSetting(recipe);  // names the seeded parameter file
    std::memcpy(s.SettingImage, setting.data(), setting.size());
    s.ActiveSetNumber = 2;
    ASSERT_EQ(sim.Run(QelSEQ_SETSEND).Err, 0u);

    s.SelectedSetNumber = 2;
    ASSERT_EQ(sim.Run(QelSEQ_SETUPLOAD).Err, 0u);
    EXPECT_EQ(Bytes(s.UploadedSetting, s.UploadedSetting + setting.size()), setting);
    EXPECT_EQ(s.DefaultSetPresent, 1u);  // slot 2 is not the default: unchanged

    ASSERT_EQ(sim.Run(QelSEQ_SETLIST).Err, 0u);
    EXPECT_EQ(s.SetCount, 2u);

    ASSERT_EQ(sim.Run(QelSEQ_SETDEFAULTGET).Err, 0u);
    EXPECT_EQ(s.DefaultSetNumber, 1u);
    EXPECT_EQ(s.DefaultSetValid, 1u);
}

// Programs with every socket enabled and waits through the progress step. It then reads 0x1000
// bytes from socket 1, which should equal the seeded pattern image of that length.
TEST(SimRoundTrip, ReadBackOfAProgrammedTargetEqualsItsImage) {
    SimSession sim;
    SessionBlock& s = sim.session();
    const Bytes setting = simseed::MakeSetting({});
    std::memcpy(s.SettingImage, setting.data(), setting.size());
    for (uint32_t& enabled : s.SocketEnabled) enabled = 1;
    s.DstSts = s.CompletionTag = 3;
    ASSERT_EQ(sim.Run(QelSEQ_PROGRAM).Err, 0u);
    ProgressRecord done = sim.Run(QelSEQ_PROGRESS);
    ASSERT_EQ(done.Err, 0u) << done.Text;

    Bytes buffer(QelREAD_BUFFER_SIZE, 0);
    s.ReadBuffer = buffer.data();
    s.ReadLength = 0x1000;
    s.ReadSocket = 1;
    s.DstSts = 34;
    done = sim.Run(QelSEQ_READ);
    ASSERT_EQ(done.Err, 0u) << done.Text;
    const Bytes image = simseed::PatternImage(0x1000);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), buffer.begin()));
}

// Gang builds run the firmware update and single builds run the button information step. Deleting
// slot 1, the only seeded setting, leaves the list empty.
TEST(SimRoundTrip, FirmwareLogsAndDeleteAreAccepted) {
    SimSession sim;
    SessionBlock& s = sim.session();
    Bytes firmware = Pattern(40 * 512, 7);
    s.FirmwareImage = firmware.data();
    s.FirmwareLength = uint32_t(firmware.size());
    s.FirmwareTarget = 2;
    EXPECT_EQ(sim.Run(qel::kGang ? QelSEQ_FIRMUPDATE : QelSEQ_SBUTTONINFO).Err, 0u);
    EXPECT_EQ(sim.Run(QelSEQ_LOGINFO).Err, 0u);
    EXPECT_EQ(sim.Run(QelSEQ_LOGCLEAR).Err, 0u);
    s.DeleteSetNumber = 1;
    EXPECT_EQ(sim.Run(QelSEQ_SETDELETE).Err, 0u);
    EXPECT_EQ(s.WriterResult, 1);
    EXPECT_EQ(sim.Run(QelSEQ_SETLIST).Err, 0u);
    EXPECT_EQ(s.SetCount, 0u);
}

// A link that drops after a chosen number of request frames ends each transfer with one final
// failure record carrying a link code, and no record before it claims the end.
TEST(SimRoundTrip, LinkDroppedAtAChosenFrameEndsEveryTransferWithAFailure) {
    struct Case {
        const char* what;
        uint32_t state;
        uint32_t dropAfter;
    };
    // The firmware step differs by build, as in the test above.
    const uint32_t firmwareState = qel::kGang ? QelSEQ_FIRMUPDATE : QelSEQ_SBUTTONINFO;
    const Case cases[] = {
        {"image download, in the data", QelSEQ_HEXDOWNLOAD, 10},
        {"image upload, in the data", QelSEQ_HEXUPLOAD, 6},
        {"image information", QelSEQ_HEXINFO, 2},
        {"parameter send", QelSEQ_PRMSEND, 12},
        {"setting send", QelSEQ_SETSEND, 5},
        {"parameter upload", QelSEQ_PRMUPLOAD, 20},
        {"setting upload", QelSEQ_SETUPLOAD, 9},
        {"setting and parameter upload", QelSEQ_SETPRMUPLOAD, 40},
        {"parameter list", QelSEQ_PRMLIST, 1},
        {"setting list", QelSEQ_SETLIST, 4},
        {"both lists", QelSEQ_PRMSETLIST, 3},
        {"firmware", firmwareState, 7},
        {"read-back, after the mask", QelSEQ_READ, 1},
    };
    for (const Case& c : cases) {
        if (!qel::kGang && c.state == QelSEQ_READ) continue;  // no mask: one exchange only
        SCOPED_TRACE(c.what);
        sim::WriterOptions options = ReadySimOptions(Variant());
        options.faults.dropAfterFrames = c.dropAfter;
        SimSession sim(options);
        SessionBlock& s = sim.session();
        // One image and one buffer serve every case. Each field any of the steps might read is
        // set, so every state runs from the same setup.
        Bytes image = Pattern(64 * 512, 1), buffer(QelUPLOAD_BUFFER_SIZE);
        s.ImageBuffer = s.FirmwareImage = image.data();
        s.ImageLength = s.FirmwareLength = uint32_t(image.size());
        s.UploadBuffer = s.ReadBuffer = buffer.data();
        s.ReadLength = 0x1000;
        s.ReadSocket = 1;
        s.ParameterLength = QelFILE_IMAGE_SIZE;
        std::memcpy(s.SettingImage + 6, "\x11\x22\x33\x44", 4);
        s.SelectedSetNumber = 1;
        s.PrmCount = 1;

        sim.runner().Run(c.state);
        auto records = sim.runner().Records();
        ASSERT_FALSE(records.empty());
        for (size_t i = 0; i + 1 < records.size(); ++i) EXPECT_FALSE(EndsOperation(records[i]));
        const ProgressRecord& last = records.back();
        EXPECT_TRUE(EndsOperation(last));
        // Where the drop lands decides which link code the step sees, so any of the four is
        // accepted.
        EXPECT_TRUE(last.Err == QelERR_LINK_CLOSED || last.Err == QelERR_READ_FAILED ||
                    last.Err == QelERR_SHORT_READ || last.Err == QelERR_SHORT_WRITE)
            << last.Err << " " << last.Text;
        // Confirms the drop actually happened, so the failure comes from the injected fault.
        EXPECT_TRUE(sim.writer().Dropped());
    }
}

// The single exchanges cannot drop before their one answer; an answer cut short ends them the
// same way, after the read time-out (the read-back's whole stream counts as its answer).
TEST(SimRoundTrip, ShortAnswerEndsEverySingleExchangeWithAFailure) {
    struct Case {
        uint32_t state;
        uint8_t request;
    };
    const Case cases[] = {
        {QelSEQ_SETDEFAULTGET, CMD_SET_DEFAULT_GET},
        {QelSEQ_SETDEFAULTSET, CMD_SET_DEFAULT_SET},
        {QelSEQ_SETDELETE, CMD_SET_DELETE},
        {QelSEQ_LOGINFO, CMD_LOG_INFO},
        {QelSEQ_LOGCLEAR, CMD_LOG_CLEAR},
        {QelSEQ_READ, CMD_READ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        sim::WriterOptions options = ReadySimOptions(Variant());
        // Each case shortens the answer to its own request command. The 100 ms read time-out keeps
        // the wait for the missing bytes short.
        options.faults.shortened.push_back({c.request, -1});
        SimSession sim(options, 100ms);
        // Only the read-back uses the buffer, length and socket. The other exchanges ignore them.
        Bytes buffer(QelREAD_BUFFER_SIZE);
        sim.session().ReadBuffer = buffer.data();
        sim.session().ReadLength = 512;
        sim.session().ReadSocket = 1;
        sim.runner().Run(c.state);
        auto records = sim.runner().Records();
        ASSERT_FALSE(records.empty());
        for (size_t i = 0; i + 1 < records.size(); ++i) EXPECT_FALSE(EndsOperation(records[i]));
        EXPECT_TRUE(EndsOperation(records.back()));
        EXPECT_EQ(records.back().Err, QelERR_SHORT_READ) << records.back().Text;
    }
}

}  // namespace
