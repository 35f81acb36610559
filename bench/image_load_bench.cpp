// Throughput of the image loader: the parse of a text already in memory (MB/s of text), and a
// whole load of a file through the exports (open, read, fill, parse, notify, close).
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "devctl/files/image_text_encoder.h"
#include "devctl/qel.h"
#include "files/image_parser.h"

namespace {

using qel::test::DataBlock;

constexpr size_t kImageBytes = 4u << 20;  // the comparison's 4 MiB image

// Function-local statics build the 4 MiB pattern image and its two texts once, on first use, which
// keeps text generation out of every timed loop.
const std::vector<DataBlock>& Blocks() {
    static const std::vector<DataBlock> blocks = {{0, qel::test::PatternBytes(kImageBytes, 42)}};
    return blocks;
}

// Intel HEX text of the image with linear base records and newline line endings.
const std::string& IntelText() {
    static const std::string text =
        qel::test::IntelHexText(Blocks(), qel::test::IntelBase::Linear, 16, "\n");
    return text;
}

const std::string& S3Text() {
    static const std::string text = qel::test::SRecordText(Blocks(), 4, 16, "\n");
    return text;
}

// Times ParseImageText alone: the text is copied into a byte vector once, outside the loop, and
// each iteration parses it into the same image buffer.
void ParseText(benchmark::State& state, const std::string& text) {
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    // Filled with 0xFF once and not reset between iterations, so each later parse writes over the
    // earlier result.
    std::vector<uint8_t> image(qel::files::kImageBufferSize, 0xFF);
    const std::atomic<bool> stop{false};
    for (auto _ : state) {
        auto result = qel::files::ParseImageText(bytes, image, stop);
        benchmark::DoNotOptimize(result);
        // A failed parse marks the benchmark as errored rather than reporting a speed for bad
        // input.
        if (result.error != QelOK) state.SkipWithError("parse failed");
    }
    // Text bytes times iterations, so the rate is in bytes of text: 10 iterations of a
    // 1,000,000-byte text count 10,000,000 bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_ParseIntelHex(benchmark::State& state) {
    ParseText(state, IntelText());
}
void BM_ParseS3Records(benchmark::State& state) {
    ParseText(state, S3Text());
}
BENCHMARK(BM_ParseIntelHex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseS3Records)->Unit(benchmark::kMillisecond);

// A fresh waiter is made per iteration, so each one starts unposted and wakes on the first
// message.
class DoneWindow final : public QelWindow {
  public:
    void PostMessage(uint32_t) override {
        {
            std::lock_guard lock(mutex_);
            posted_ = true;
        }
        done_.notify_one();
    }
    void Wait() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return posted_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool posted_ = false;
};

void LoadFile(benchmark::State& state, const std::string& text, const char* name) {
    const auto path = std::filesystem::temp_directory_path() / name;
    // The file is written once before the loop, so only the library's open-to-close path is timed;
    // the temporary ofstream closes at the end of this statement.
    std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    for (auto _ : state) {
        DoneWindow window;
        HexLoadContext* context =
            QelHexOpen(path.c_str(), &window, QelWM_HEX_NOTIFY, nullptr, 0, 0);
        if (context == nullptr) {
            state.SkipWithError("open failed");
            // There is no context to wait on, so the loop is left at once.
            break;
        }
        window.Wait();
        if (QelHexGetProg(context)->ErrorCode != 0) state.SkipWithError("load failed");
        QelHexClose(context);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    std::filesystem::remove(path);
}

void BM_LoadIntelHexFile(benchmark::State& state) {
    LoadFile(state, IntelText(), "qel-bench-load.hex");
}
void BM_LoadS3File(benchmark::State& state) {
    LoadFile(state, S3Text(), "qel-bench-load.mot");
}
// Wait blocks while the load proceeds, so wall time is reported rather than this thread's CPU
// time.
BENCHMARK(BM_LoadIntelHexFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadS3File)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
