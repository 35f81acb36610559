// The setup dialog's engine tests: the committed samples, a session block on the heap, and a
// writer port that answers the dialog's reset and fetch as scripted.
#pragma once

#include <devctl/qel.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "setup_dialog_flow.h"
#include "support/scripted_boxes.h"

namespace setup_dialog_test {

inline std::vector<uint8_t> LoadSample(const std::string& name) {
    std::filesystem::path dir =
        std::getenv("QEL_SAMPLES_DIR")
            ? std::filesystem::path(std::getenv("QEL_SAMPLES_DIR"))
            : std::filesystem::path(__FILE__).parent_path() / "../../../samples";
    std::ifstream in(dir / name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct RecordedHost final : qelshell::SetupDialogHost {
    void Refresh() override { ++refreshes; }
    void Finish(qelshell::SetupDialogEnd end) override { ends.push_back(end); }
    int refreshes = 0;
    std::vector<qelshell::SetupDialogEnd> ends;
};

// Answers every request at once; the test then hands the flow the records the writer would.
struct ScriptedPort final : qelshell::SetupWriterPort {
    uint32_t Reset(SessionBlock&) override {
        ++resets;
        return resetResult;
    }
    uint32_t Post(SessionBlock& session, uint32_t request) override {
        posted.push_back(request);
        postedDstSts.push_back(session.DstSts);
        return QelOK;
    }
    bool Fetch(SessionBlock&, qel::commands::Record&) override { return false; }
    uint32_t resetResult = QelOK;
    int resets = 0;
    std::vector<uint32_t> posted;
    std::vector<uint32_t> postedDstSts;
};

struct NullWindow final : QelWindow {
    void PostMessage(uint32_t) override {}
};

inline qel::commands::Record Ended(uint32_t seq, uint32_t err, uint32_t dstSts) {
    qel::commands::Record record;
    record.seq = seq;
    record.err = err;
    record.dstSts = dstSts;
    record.dstCmd = dstSts;
    record.val = 100;
    record.max = 100;
    record.text = "SET, PRM File Up Load Completion";
    return record;
}

// A session as the fetch leaves it: the parameter image and the stored setting in place.
inline std::unique_ptr<SessionBlock> SessionWith(const std::vector<uint8_t>& parameters,
                                                 const std::vector<uint8_t>& setting) {
    auto session = std::make_unique<SessionBlock>();
    std::copy(parameters.begin(), parameters.end(), session->Parameters.Image);
    std::copy(setting.begin(), setting.end(), session->SettingImage);
    session->DefaultSetPresent = setting.empty() ? 0 : 1;
    session->WriterResult = 1;
    return session;
}

// Opens the dialog on a present setting and answers its reset and fetch with success.
inline void OpenAndFetch(qelshell::SetupDialogFlow& flow) {
    flow.Open();
    flow.OnRecord(Ended(QelSEQ_RESET, 0, 0));
    flow.OnRecord(Ended(QelSEQ_SETPRMUPLOAD, 0, qelshell::kSetupFetchSettingAndParameters));
}

}  // namespace setup_dialog_test
