// Throughput of the transfers: a 4 MiB image downloaded and uploaded again, and a 4 MiB
// read-back, against the simulated writer, in-process and over the socket of the writer-sim
// daemon (when it was built). bytes_per_second counts the image bytes that crossed the link.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/crc.hpp>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devctl/qel.h"
#include "session/session_internals.h"
#include "sim/frame.h"
#include "sim/writer.h"
#include "support/sim_seed.h"
#include "usb/socket_driver.h"
#include "worker/steps.h"

// The process environment, copied into the daemon's environment in Spawn.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// With 4 MiB, kRangeEnd is 0x3FFFFF, the image's last address.
constexpr size_t kImageBytes = 4u << 20;
constexpr uint32_t kRangeEnd = kImageBytes - 1;

// The writer's seed: a default setting in slot 1 whose range is the whole 4 MiB read-back.
qeltest::simseed::SettingRecipe Recipe() {
    // Only the end is changed; the recipe's other fields keep their defaults.
    qeltest::simseed::SettingRecipe recipe;
    recipe.end = kRangeEnd;
    return recipe;
}

// A UsbPort over an in-process writer: the link of the in-process figures.
class InProcessPort : public qel::usb::UsbPort {
  public:
    // Write hands every byte to the writer at once and reports all of them written; Read waits up
    // to one second for answer bytes and returns true even when none came.
    explicit InProcessPort(std::shared_ptr<sim::Writer> writer) : writer_(std::move(writer)) {}
    bool Write(std::span<const uint8_t> bytes, size_t& written) override {
        writer_->FromHost(bytes);
        written = bytes.size();
        return true;
    }
    bool Read(std::span<uint8_t> buffer, size_t& got) override {
        got = writer_->ToHost(buffer, 1000ms);
        return true;
    }
    bool SerialNumber(std::string& serial) override {
        serial = "BENCH";
        return true;
    }

  private:
    std::shared_ptr<sim::Writer> writer_;
};

// A session block with its link, the steps run on the calling thread.
class BenchSession {
  public:
    explicit BenchSession(std::unique_ptr<qel::usb::UsbPort> link)
        : session_(std::make_unique<SessionBlock>()),
          internals_(std::make_unique<QelSessionInternals>()),
          image_(qeltest::simseed::PatternImage(kImageBytes)),
          upload_(QelUPLOAD_BUFFER_SIZE),
          read_(QelREAD_BUFFER_SIZE) {
        // Points the session block at buffers this object owns, so the image, upload and read
        // buffers live as long as every Run.
        SessionBlock& s = *session_;
        s.Internals = internals_.get();
        internals_->link = std::move(link);
        s.LinkHandle = 1;
        s.EnglishMessages = 1;
        s.DefaultSetNumber = 1;
        s.DefaultSetValid = 1;
        std::strcpy(s.ImageFileName, "BENCH.hex");
        s.ImageBuffer = image_.data();
        s.ImageLength = uint32_t(image_.size());
        s.ImageEndAddress = kRangeEnd;
        // CRC over the whole image with polynomial 0x04C11DB7, initial value and final XOR
        // 0xFFFFFFFF and no reflection, the parameters known as CRC-32/BZIP2.
        boost::crc_optimal<32, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, false, false> crc;
        crc.process_bytes(image_.data(), image_.size());
        s.ImageCrc = crc.checksum();
        std::memcpy(s.ImageTimestamp, "20250101000000", 14);
        s.UploadBuffer = upload_.data();
        s.ReadBuffer = read_.data();
        // The read-back expects the whole 4 MiB from socket 1.
        s.ReadLength = uint32_t(kImageBytes);
        s.ReadSocket = 1;
    }

    // Runs one transfer; false (with the reason) when it did not end in success.
    bool Run(uint32_t state, std::string& why) {
        SessionBlock& s = *session_;
        // Sets the state and a pending step, then calls that state's step function directly on
        // this thread.
        s.State = state;
        s.StepPending = 1;
        qel::worker::StepFor(state)(s);
        // The newest record is one slot behind WriteIndex; adding QelRING_SIZE before the modulo
        // makes index 0 wrap, so with 1000 slots WriteIndex 0 reads slot 999.
        const ProgressRecord& last =
            s.ProgressRing[(s.WriteIndex + QelRING_SIZE - 1) % QelRING_SIZE];
        // Marks all records read, as a reader fetching them would.
        s.ReadIndex = s.WriteIndex;
        if (last.Err == 0) return true;
        // The reason is the error number, a space, then the record's text.
        why = std::to_string(last.Err) + " " + last.Text;
        return false;
    }
    // Stores the setting (slot 1, the default) and its parameter file through the link, for a
    // writer that starts empty.
    bool StoreSetting(std::string& why) {
        SessionBlock& s = *session_;
        const auto recipe = Recipe();
        const Bytes prm = qeltest::simseed::MakePrm(recipe.prm, recipe.prmName);
        const Bytes setting = qeltest::simseed::MakeSetting(recipe);
        // The parameter file and the setting go into the session block's buffers before the steps
        // that send them run.
        std::memcpy(s.Parameters.Image, prm.data(), prm.size());
        s.ParameterLength = uint32_t(prm.size());
        std::memcpy(s.SettingImage, setting.data(), setting.size());
        s.ActiveSetNumber = 1;
        // Parameters, then the setting, then slot 1 made the default; && stops at the first failed
        // step and leaves its reason in why.
        return Run(QelSEQ_PRMSEND, why) && Run(QelSEQ_SETSEND, why) &&
               Run(QelSEQ_SETDEFAULTSET, why);
    }
    bool UploadMatches() const {
        // Compares the upload buffer's first 4 MiB with the image that was downloaded.
        return std::memcmp(upload_.data(), image_.data(), image_.size()) == 0;
    }
    uint32_t ReadCount() const { return session_->ReadCount; }

  private:
    std::unique_ptr<SessionBlock> session_;
    std::unique_ptr<QelSessionInternals> internals_;
    Bytes image_, upload_, read_;
};

// A link that answers from a recorded byte stream and discards what is sent: the library's own
// cost, without a writer behind it.
class ReplayPort : public qel::usb::UsbPort {
  public:
    explicit ReplayPort(std::shared_ptr<const Bytes> stream) : stream_(std::move(stream)) {}
    bool Write(std::span<const uint8_t> bytes, size_t& written) override {
        written = bytes.size();
        return true;
    }
    bool Read(std::span<uint8_t> buffer, size_t& got) override {
        if (cursor_ == stream_->size()) cursor_ = 0;  // the next transfer hears it all again
        // got is the smaller of the buffer's room and the unread rest: 300 bytes left and a
        // 512-byte buffer give 300, so one frame may take several reads.
        got = std::min(buffer.size(), stream_->size() - cursor_);
        std::memcpy(buffer.data(), stream_->data() + cursor_, got);
        cursor_ += got;
        return true;
    }
    bool SerialNumber(std::string& serial) override {
        serial = "REPLAY";
        return true;
    }

  private:
    std::shared_ptr<const Bytes> stream_;
    size_t cursor_ = 0;
};

// Encodes one frame with the simulator's framing and appends it to the recording.
void Append(Bytes& stream, uint8_t head, std::span<const uint8_t> payload) {
    const Bytes frame = sim::EncodeFrame(head, payload);
    stream.insert(stream.end(), frame.begin(), frame.end());
}

void AppendStatus(Bytes& stream, uint8_t head) {
    // A one-byte payload of 1 is the status the recording uses for each acknowledgement.
    const uint8_t ok[] = {1};
    Append(stream, head, ok);
}

// What a writer answers to one transfer of the 4 MiB pattern image.
std::shared_ptr<const Bytes> WriterAnswers(uint32_t state) {
    const Bytes image = qeltest::simseed::PatternImage(kImageBytes);
    auto stream = std::make_shared<Bytes>();
    AppendStatus(*stream, CMD_BUTTON_MASK);  // the gang writer's buttons are masked first
    // Then the acknowledgement of the transfer command itself; download and upload both answer
    // under CMD_HEX_UPLOAD.
    AppendStatus(*stream, state == QelSEQ_READ ? CMD_READ : CMD_HEX_UPLOAD);
    if (state == QelSEQ_HEXDOWNLOAD) {
        // A download ends with one END status; the image bytes it sends are discarded by
        // ReplayPort.
        AppendStatus(*stream, CMD_END);
        return stream;
    }
    if (state == QelSEQ_HEXUPLOAD) {
        // An upload first names the file in a 512-byte zero-padded field, then sends the image's
        // range and length.
        Bytes name(512, 0);
        std::memcpy(name.data(), "BENCH.hex", 9);
        Append(*stream, CMD_HEX_UPLOAD, name);
        sim::ImageInfo info;
        info.end = kRangeEnd;
        info.length = uint32_t(kImageBytes);
        Append(*stream, CMD_HEX_UPLOAD, info.Encode());
    }
    const uint8_t head = state == QelSEQ_READ ? CMD_READ : CMD_HEX_UPLOAD;
    // One frame per QelIMAGE_BLOCK bytes of the image; a 4 KiB block, for example, would give 1024
    // frames.
    for (size_t offset = 0; offset < image.size(); offset += QelIMAGE_BLOCK)
        Append(*stream, head, std::span(image.data() + offset, QelIMAGE_BLOCK));
    // A read-back ends with an END frame carrying a zeroed block; an upload ends with an empty
    // upload frame.
    if (state == QelSEQ_READ)
        Append(*stream, CMD_END, Bytes(QelIMAGE_BLOCK, 0));
    else
        Append(*stream, CMD_HEX_UPLOAD, {});
    return stream;
}

// A gang-variant simulated writer seeded ready with the recipe's setting; null when the simulator
// cannot be created, which the benchmarks report as a skip.
std::unique_ptr<qel::usb::UsbPort> InProcessLink() {
    sim::WriterOptions options;
    options.variant = sim::Variant::Gang;
    options.seed = qeltest::simseed::ReadyWriterSeed(Recipe());
    auto created = sim::Writer::Create(options);
    if (!created.ok()) return nullptr;
    return std::make_unique<InProcessPort>(std::move(created.value()));
}

#ifdef QEL_WRITER_SIM
// The writer-sim daemon in a directory of its own, seeded like the in-process writer.
class Daemon {
  public:
    // The daemon keeps its storage in memory: what it stores costs no disk writes.
    Daemon() {
        // The pid in the directory name keeps concurrent bench runs apart.
        dir_ = std::filesystem::temp_directory_path() /
               ("qel-transfer-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        pid_ = Spawn({"--variant", "gang", "--name", "bench"});
        // Polls for the daemon's socket every 10 ms for about 5 seconds; Connect is tried even if
        // the socket never appears.
        for (int i = 0; i < 500 && !std::filesystem::exists(dir_ / "bench.sock"); ++i)
            std::this_thread::sleep_for(10ms);
    }
    ~Daemon() {
        if (pid_ > 0) {
            // Stops the daemon and reaps it before its directory is removed.
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::unique_ptr<qel::usb::UsbPort> Connect() {
        if (pid_ <= 0) return nullptr;
        qel::usb::SocketDriver driver(dir_);
        driver.Count();
        return driver.OpenByDescription("Application Kestrin-01");
    }

  private:
    // Starts writer-sim with `args` in the bench's writer directory; returns its pid.
    pid_t Spawn(std::vector<std::string> args) {
        // argv[0] is the daemon's path; argv points into args, which lives until posix_spawn
        // returns.
        args.insert(args.begin(), QEL_WRITER_SIM);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // QEL_WRITER_DIR is replaced by the bench directory, and every other variable passes
        // through unchanged; 15 is the length of "QEL_WRITER_DIR=".
        std::vector<std::string> env{"QEL_WRITER_DIR=" + dir_.string()};
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "QEL_WRITER_DIR=", 15) != 0) env.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Only the daemon's standard output goes to /dev/null; its standard error stays with the
        // bench.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int failed =
            posix_spawn(&pid, QEL_WRITER_SIM, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawn returns an error number; any nonzero result becomes pid -1, which Connect
        // and the destructor treat as no daemon.
        return failed ? -1 : pid;
    }

    std::filesystem::path dir_;
    pid_t pid_ = -1;
};
#endif

// The image transfers of one iteration: download, upload, or both.
enum class Image { Download, Upload, RoundTrip };

// Optionally stores the setting first, then repeats the download, the upload or both in each
// iteration, and finally checks the last upload against the image.
void ImageTransfer(benchmark::State& state, std::unique_ptr<qel::usb::UsbPort> link, Image what,
                   bool emptyWriter = false) {
    if (!link) return state.SkipWithError("no simulated writer");
    BenchSession session(std::move(link));
    std::string why;
    if (emptyWriter && !session.StoreSetting(why)) return state.SkipWithError(why.c_str());
    // RoundTrip sets both flags, Download only down and Upload only up.
    const bool down = what != Image::Upload, up = what != Image::Download;
    // An upload-only run downloads the image once before timing, so the writer has an image to
    // send back.
    if (!down && !session.Run(QelSEQ_HEXDOWNLOAD, why)) return state.SkipWithError(why.c_str());
    for (auto _ : state) {
        if ((down && !session.Run(QelSEQ_HEXDOWNLOAD, why)) ||
            (up && !session.Run(QelSEQ_HEXUPLOAD, why)))
            return state.SkipWithError(why.c_str());
    }
    if (up && !session.UploadMatches()) return state.SkipWithError("upload differs from the image");
    // The flags count as 0 or 1: a round trip counts 8 MiB per iteration, a one-way transfer 4
    // MiB.
    state.SetBytesProcessed(int64_t(state.iterations()) * (down + up) * int64_t(kImageBytes));
}

void ReadBack(benchmark::State& state, std::unique_ptr<qel::usb::UsbPort> link,
              bool emptyWriter = false) {
    if (!link) return state.SkipWithError("no simulated writer");
    BenchSession session(std::move(link));
    std::string why;
    if (emptyWriter && !session.StoreSetting(why)) return state.SkipWithError(why.c_str());
    for (auto _ : state) {
        if (!session.Run(QelSEQ_READ, why)) return state.SkipWithError(why.c_str());
    }
    // ReadCount is checked only after the last iteration; fewer than 4 MiB means the read-back
    // stopped early.
    if (session.ReadCount() < kImageBytes) return state.SkipWithError("read-back came up short");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kImageBytes));
}

void BM_ImageRoundTrip_InProcess(benchmark::State& state) {
    ImageTransfer(state, InProcessLink(), Image::RoundTrip);
}
void BM_ImageDownload_InProcess(benchmark::State& state) {
    ImageTransfer(state, InProcessLink(), Image::Download);
}
void BM_ImageUpload_InProcess(benchmark::State& state) {
    ImageTransfer(state, InProcessLink(), Image::Upload);
}
void BM_ReadBack_InProcess(benchmark::State& state) {
    ReadBack(state, InProcessLink());
}
BENCHMARK(BM_ImageRoundTrip_InProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageDownload_InProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageUpload_InProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadBack_InProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// The library alone: every frame built, checked and copied, nothing behind the link.
void BM_ImageDownload_LibraryOnly(benchmark::State& state) {
    // ReplayPort discards the sent image, so this times only the library's own framing and
    // copying.
    ImageTransfer(state, std::make_unique<ReplayPort>(WriterAnswers(QelSEQ_HEXDOWNLOAD)),
                  Image::Download);
}
void BM_ImageUpload_LibraryOnly(benchmark::State& state) {
    // No download comes first here: the recorded answers already contain the image to upload.
    BenchSession session(std::make_unique<ReplayPort>(WriterAnswers(QelSEQ_HEXUPLOAD)));
    std::string why;
    for (auto _ : state)
        if (!session.Run(QelSEQ_HEXUPLOAD, why)) return state.SkipWithError(why.c_str());
    if (!session.UploadMatches()) return state.SkipWithError("upload differs from the image");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kImageBytes));
}
void BM_ReadBack_LibraryOnly(benchmark::State& state) {
    ReadBack(state, std::make_unique<ReplayPort>(WriterAnswers(QelSEQ_READ)));
}
BENCHMARK(BM_ImageDownload_LibraryOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageUpload_LibraryOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadBack_LibraryOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef QEL_WRITER_SIM
void BM_ImageRoundTrip_Socket(benchmark::State& state) {
    // A fresh daemon for each benchmark, stopped when it leaves scope; emptyWriter is true, so the
    // setting and parameter file are stored through the socket before timing.
    Daemon daemon;
    ImageTransfer(state, daemon.Connect(), Image::RoundTrip, true);
}
void BM_ImageDownload_Socket(benchmark::State& state) {
    Daemon daemon;
    ImageTransfer(state, daemon.Connect(), Image::Download, true);
}
void BM_ImageUpload_Socket(benchmark::State& state) {
    Daemon daemon;
    ImageTransfer(state, daemon.Connect(), Image::Upload, true);
}
void BM_ReadBack_Socket(benchmark::State& state) {
    Daemon daemon;
    ReadBack(state, daemon.Connect(), true);
}
BENCHMARK(BM_ImageRoundTrip_Socket)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageDownload_Socket)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageUpload_Socket)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadBack_Socket)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace
