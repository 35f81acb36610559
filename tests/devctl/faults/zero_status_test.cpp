// A writer that answers a request with status 0: neither "normal" (1) nor an error code. Every
// operation must end with a failure that carries a code, never with a record that reads as
// success, and the initialization must stop there.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "devctl/transfers/step_runner.h"
#include "devctl/variant.h"

namespace {

using qeltest::Bytes;
using qeltest::StepRunner;

constexpr uint32_t kFirmwareState = qel::kGang ? QelSEQ_FIRMUPDATE : QelSEQ_SBUTTONINFO;

// The status-0 answer of a request, shaped as the request's first answer.
Bytes Zero(size_t socketBytes = 0) {
    const std::array<uint8_t, 8> sockets{1, 1, 1, 1, 1, 1, 1, 1};
    return qeltest::Status(0, std::span(sockets).first(socketBytes));
}

struct Case {
    const char* what;
    uint32_t state;
    bool masksFirst;     // the gang writer's buttons are masked before the request
    bool releasesAfter;  // ... and released after it
    Bytes answer;
};

TEST(ZeroStatus, EndsEveryOperationWithACodedFailure) {
    const size_t commandSockets = qel::kGang ? 8 : 0;
    const Case cases[] = {
        {"initialization", QelSEQ_START, false, false, Zero()},
        {"EPV", QelSEQ_EPV, true, false, Zero(commandSockets)},
        {"blank check", QelSEQ_BLANK, true, false, Zero(commandSockets)},
        {"stored checksum", QelSEQ_CHECKSUM, true, false, Zero()},
        {"image download", QelSEQ_HEXDOWNLOAD, true, false, Zero()},
        {"image upload", QelSEQ_HEXUPLOAD, true, false, Zero()},
        {"image information", QelSEQ_HEXINFO, false, false, Zero()},
        {"parameter send", QelSEQ_PRMSEND, false, false, Zero()},
        {"setting send", QelSEQ_SETSEND, false, false, Zero()},
        {"setting upload", QelSEQ_SETUPLOAD, true, true, Zero()},
        {"default set", QelSEQ_SETDEFAULTSET, false, false, Zero()},
        {"log clear", QelSEQ_LOGCLEAR, false, false, Zero()},
        {"firmware update", kFirmwareState, false, false, Zero()},
        {"read-back", QelSEQ_READ, true, false, Zero()},
        // The gang writer leaves a refused deletion in WriterResult for the caller to read.
        {"setting delete", qel::kGang ? 0u : QelSEQ_SETDELETE, false, false, Zero()},
    };
    for (const Case& c : cases) {
        if (c.state == 0) continue;
        SCOPED_TRACE(c.what);
        StepRunner runner;
        SessionBlock& s = runner.session();
        Bytes buffer(QelREAD_BUFFER_SIZE), image(512, 0x11);
        s.ImageBuffer = s.FirmwareImage = image.data();
        s.ImageLength = s.FirmwareLength = uint32_t(image.size());
        s.UploadBuffer = s.ReadBuffer = buffer.data();
        s.ReadLength = 512;
        s.ReadSocket = 1;
        s.ParameterLength = QelFILE_IMAGE_SIZE;
        s.DefaultSetNumber = s.ActiveSetNumber = s.SelectedSetNumber = s.DeleteSetNumber = 1;
        for (uint32_t& enabled : s.SocketEnabled) enabled = 1;

        const bool masks = qel::kGang && c.masksFirst;
        if (masks) runner.port().Reply(qeltest::Status(1));
        runner.port().Reply(c.answer);
        if (masks && c.releasesAfter) runner.port().Reply(qeltest::Status(1));
        runner.Run(c.state);

        const auto records = runner.Records();
        ASSERT_FALSE(records.empty());
        const ProgressRecord& last = records.back();
        EXPECT_TRUE(qeltest::EndsOperation(last));
        EXPECT_NE(last.Err, 0u) << last.Title << " | " << last.Text;
        EXPECT_NE(last.Text[0], '\0');
        for (size_t i = 0; i + 1 < records.size(); ++i)
            EXPECT_FALSE(qeltest::EndsOperation(records[i])) << records[i].Text;
    }
}

}  // namespace
