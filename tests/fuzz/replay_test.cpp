// Replays the committed fuzz inputs in the normal suite: the seed corpora, and every input that
// once found a fault (regressions/<target>/). Each must be handled without a fault; the
// sanitizer build of the suite checks memory on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "devctl/qel.h"
#include "files/image_parser.h"
#include "targets.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gathers a target's files from both corpora/ and regressions/, skipping absent directories and
// README.md. Sorting keeps the replay order stable, so a failure reproduces in the same sequence.
std::vector<fs::path> InputsOf(const std::string& target) {
    std::vector<fs::path> files;
    for (const char* kind : {"corpora", "regressions"}) {
        const fs::path dir = fs::path(QEL_FUZZ_DIR) / kind / target;
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file() && entry.path().filename() != "README.md")
                files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Reads the whole file as bytes. A file that cannot be opened yields an empty vector.
std::vector<uint8_t> Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class FuzzReplay : public testing::TestWithParam<qelfuzz::Target> {};

// Every committed input must make the target return empty text. SCOPED_TRACE names the file behind
// a failure.
TEST_P(FuzzReplay, EveryCommittedInputIsHandledSoundly) {
    const qelfuzz::Target& target = GetParam();
    const auto files = InputsOf(target.name);
    // EXPECT rather than ASSERT: an empty list fails the test, but the loop below still runs over
    // nothing.
    EXPECT_FALSE(files.empty()) << "no seed corpus for " << target.name;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        EXPECT_EQ(target.run(Contents(file)), "");
    }
}

// Each instance is named after its target, which is also its directory name.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, testing::ValuesIn(qelfuzz::kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts the notifications the loader posts. Wait gives up after 30 s if none arrived.
class LoadWindow : public QelWindow {
  public:
    void PostMessage(uint32_t) override {
        {
            std::lock_guard lock(mutex_);
            ++posted_;
        }
        // Notifying after the lock is released lets the waiter wake without blocking on the mutex
        // again.
        changed_.notify_all();
    }
    bool Wait() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 30s, [&] { return posted_ > 0; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int posted_ = 0;
};

// The whole loader (file, thread, notification) agrees with the parser on every image input.
TEST(FuzzReplayLoader, ImageInputsLoadAsTheyParse) {
    // One image-sized buffer shared across files, as in the fuzz target.
    static std::vector<uint8_t> image(qel::files::kImageBufferSize);
    for (const fs::path& file : InputsOf("image_text")) {
        SCOPED_TRACE(file.string());
        const auto text = Contents(file);
        const std::atomic<bool> stop{false};
        const bool parses = qel::files::ParseImageText(text, image, stop).error == QelOK;

        LoadWindow window;
        HexLoadContext* load = QelHexOpen(file.c_str(), &window, QelWM_HEX_NOTIFY, nullptr, 0, 0);
        // The loader opens only a file whose first byte is ':' or 'S'. An empty file never opens.
        const bool opens = !text.empty() && (text[0] == ':' || text[0] == 'S');
        ASSERT_EQ(load != nullptr, opens);
        if (!load) continue;
        ASSERT_TRUE(window.Wait());
        const HexProgressRecord* record = QelHexGetProg(load);
        // LoadResult is 1 when the parser accepts the text and 2 when it rejects it.
        EXPECT_EQ(load->LoadResult, parses ? 1u : 2u);
        EXPECT_EQ(record->ErrorCode == 0, parses);
        QelHexClose(load);
    }
}

}  // namespace
