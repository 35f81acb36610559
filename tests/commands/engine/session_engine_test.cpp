// The window's engine without widgets, against a simulated gang writer served in this process:
// the start fills the set-up panel, device commands end in their cells, the writer's start button
// starts an EPV, a command of more than a ring of records stays in step, and a dropped link is
// reported, then Reconnect starts again.
#include "session_engine.h"

#include <gtest/gtest.h>
#include <result_texts.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "sim/seed.h"
#include "sim/socket_server.h"
#include "sim/writer.h"
#include "support/scripted_boxes.h"

namespace qelshell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qel::commands::RequestKind;

const std::array<std::string, 8> kEmptyCells{};

std::string Sample(const std::string& name) {
    const char* dir = std::getenv("QEL_SAMPLES_DIR");
    return std::string(dir ? dir : "samples") + "/" + name;
}

// The notifications as a window's message queue: posted from the library's worker, taken on
// the test's thread.
class QueueWindow final : public QelWindow {
  public:
    void PostMessage(uint32_t message) override {
        std::lock_guard lock(mutex_);
        queue_.push_back(message);
        posted_.notify_one();
    }
    bool Take(uint32_t& message, std::chrono::milliseconds wait) {
        std::unique_lock lock(mutex_);
        if (!posted_.wait_for(lock, wait, [this] { return !queue_.empty(); })) return false;
        message = queue_.front();
        queue_.pop_front();
        return true;
    }
    void Drop() {
        std::lock_guard lock(mutex_);
        queue_.clear();
    }

  private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<uint32_t> queue_;
};

struct RecordingView final : ShellView {
    void AppendTrace(const std::string& line) override { trace.push_back(line); }
    void ClearTrace() override { trace.clear(); }
    void ShowStatusLine(const std::string& text) override { status = text; }
    void ShowProgress(int percent) override { progress = percent; }
    void ShowPanel(const PanelTexts& texts) override { panel = texts; }
    void ShowSocketCell(int socket, int cell, const std::string& text) override {
        cells.at(size_t(socket)).at(size_t(cell)) = text;
    }
    void ShowSocketPicture(int socket, SocketPicture picture) override {
        pictures.at(size_t(socket)) = picture;
    }
    void ApplyCommandState(const CommandState& shown) override { state = shown; }
    void SetStartTimer(bool armed) override { startTimer = armed; }
    void StartButtonPoll(bool on) override { poll = on; }

    bool Traced(const std::string& part) const {
        for (const std::string& line : trace)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    std::array<std::string, 8> Cells(int cell) const {
        std::array<std::string, 8> shown;
        for (size_t i = 0; i < 8; ++i) shown[i] = cells[i][size_t(cell)];
        return shown;
    }

    std::vector<std::string> trace;
    std::string status;
    int progress = -1;
    PanelTexts panel;
    std::array<std::array<std::string, 3>, 8> cells{};
    std::array<SocketPicture, 8> pictures{};
    CommandState state;
    bool startTimer = false;
    bool poll = false;
};

// A simulated gang writer "t" served as a virtual writer from a thread of this process, seeded
// with a sample parameter file, setting (slot 1, default) and the demo image.
class ServedWriter {
  public:
    ServedWriter(const std::string& setting, const std::string& prm,
                 std::function<void(sim::WriterOptions&)> adjust = {}) {
        char pattern[] = "/tmp/qel-engine-XXXXXX";
        root_ = mkdtemp(pattern);
        setenv("QEL_WRITER_DIR", root_.c_str(), 1);
        sim::Seed seed;
        auto prmBytes = sim::LoadParameterFile(Sample(prm));
        auto settingBytes = sim::LoadSettingFile(Sample(setting));
        auto image = sim::LoadImageFile(Sample("../cli/demo/demo-image.hex"));
        if (!prmBytes || !settingBytes || !image) {
            ADD_FAILURE() << "the sample files of " << setting << " could not be read";
            return;
        }
        seed.parameterFiles.push_back(prmBytes.value());
        seed.settings[1] = settingBytes.value();
        seed.defaultSlot = 1;
        seed.images[1] = image.value();
        sim::WriterOptions options;
        options.speed = 50;
        options.seed = seed;
        if (adjust) adjust(options);
        auto writer = sim::Writer::Create(options);
        if (!writer) {
            ADD_FAILURE() << writer.error().text;
            return;
        }
        writer_ = std::move(writer.value());
        Serve();
    }
    ~ServedWriter() {
        Stop();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    bool Ready() const { return served_ != nullptr; }
    sim::Writer& writer() { return *writer_; }

    // The cable is pulled: the connection ends and the writer is gone from the directory.
    void Stop() {
        if (!served_) return;
        char byte = 1;
        [[maybe_unused]] auto n = ::write(stop_[1], &byte, 1);
        server_.join();
        served_.reset();
        ::close(stop_[0]);
        ::close(stop_[1]);
    }
    // The writer is plugged in again, with its storage.
    void Serve() {
        auto served = sim::VirtualWriter::Open(root_, {"t", "Application Kestrin-01", "ENG0001"});
        if (!served) {
            ADD_FAILURE() << served.error().text;
            return;
        }
        if (::pipe(stop_) != 0) return;
        served_ = std::move(served.value());
        server_ = std::thread([this] { served_->Serve(*writer_, stop_[0]); });
    }

  private:
    fs::path root_;
    std::unique_ptr<sim::Writer> writer_;
    std::unique_ptr<sim::VirtualWriter> served_;
    std::thread server_;
    int stop_[2] = {-1, -1};
};

class EngineTest : public ::testing::Test {
  protected:
    // Hands the posted notifications to the engine, one at a time as a window would, until
    // `done` holds or `limit` passes; false on the time-out.
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            uint32_t message = 0;
            if (window.Take(message, 20ms)) {
                engine.OnNotify(message);
                ++handled;
            }
        }
        return true;
    }
    // Pumps until the engine is idle, with no request out (the window shows idle during the
    // program's own button exchanges, however slow the writer is) and nothing queued for a while.
    bool Settle(std::chrono::milliseconds quiet = 300ms) {
        auto last = std::chrono::steady_clock::now();
        const auto end = last + 30s;
        while (std::chrono::steady_clock::now() < end) {
            uint32_t message = 0;
            if (window.Take(message, 20ms)) {
                engine.OnNotify(message);
                ++handled;
                last = std::chrono::steady_clock::now();
            } else if (engine.State().idle && !engine.Exchanging() &&
                       std::chrono::steady_clock::now() - last > quiet) {
                return true;
            }
        }
        return false;
    }
    bool Run(RequestKind kind) {
        engine.Send(kind);
        return Settle();
    }

    QueueWindow window;
    RecordingView view;
    testing::ScriptedBoxes boxes{true};
    SessionEngine engine{kGangShell, Language::English, view, boxes};
    size_t handled = 0;
};

// The set-up panel after the start, for each sample setting as the writer's default; sockets
// that are not fitted get no picture.
struct PanelCase {
    const char* setting;
    const char* prm;
    std::vector<int> fitted;  // empty: all eight
    const char* device;
    const char* speed;
    const char* mode;
    const char* oscillatorStart;
    bool verify;  // the device family can be verified
};

class StartPanel : public EngineTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(StartPanel, ShowsTheDefaultSettingAndStoredImage) {
    const PanelCase& c = GetParam();
    ServedWriter served(c.setting, c.prm,
                        [&](sim::WriterOptions& options) { options.sockets = c.fitted; });
    ASSERT_TRUE(served.Ready());
    engine.SetTraceOn(true);
    engine.Open(&window, "t");
    ASSERT_TRUE(Pump([&] { return view.state.deviceReady; }));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front();
    EXPECT_EQ(view.panel.setNumber, "1");
    EXPECT_EQ(view.panel.device, c.device);
    EXPECT_EQ(view.panel.method.value_or("?"), "UART");
    EXPECT_EQ(view.panel.speed.value_or("?"), c.speed);
    EXPECT_EQ(view.panel.mode, c.mode);
    EXPECT_EQ(view.panel.oscillator.rfind(c.oscillatorStart, 0), 0u) << view.panel.oscillator;
    EXPECT_FALSE(view.panel.settingFile.empty());
    EXPECT_EQ(view.panel.hexName.empty(), false);
    EXPECT_EQ(view.panel.hexCrc.size(), 8u);
    EXPECT_EQ(view.panel.hexCrc.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    for (int i = 0; i < 8; ++i) {
        const bool fitted = c.fitted.empty() ||
                            std::find(c.fitted.begin(), c.fitted.end(), i + 1) != c.fitted.end();
        EXPECT_EQ(view.pictures[size_t(i)], fitted ? SocketPicture::Normal : SocketPicture::Empty)
            << "socket " << i + 1;
    }
    EXPECT_TRUE(view.Traced(">>COMMAND: Start Command"));
    EXPECT_TRUE(view.Traced(">>COMMAND: HEX Info UpLoad Command"));
    EXPECT_EQ(view.state.verifyAllowed, c.verify);
    EXPECT_TRUE(view.poll);  // the start-button poll runs from here on
    EXPECT_EQ(view.progress, 0);
    engine.Close();
}

INSTANTIATE_TEST_SUITE_P(
    SampleSettings, StartPanel,
    ::testing::Values(
        PanelCase{"family1.set",
                  "family1.prs",
                  {},
                  "QF1-016A",
                  "153,600 bps",
                  "Chip",
                  "5,000,000 * 2.0",
                  true},
        PanelCase{"family2.set",
                  "family2.prs",
                  {1, 3},
                  "QF2-128B",
                  "86,400 bps",
                  "Block 00000 - 0FFFF",
                  "6,000,000 * ",
                  false},
        PanelCase{
            "family3.set", "family3.prs", {}, "QF3-064C", "300,000 bps", "Chip", "Internal", true}),
    [](const ::testing::TestParamInfo<PanelCase>& info) {
        const std::string setting = info.param.setting;
        return setting.substr(0, setting.find('.'));
    });

// Device checksum, signature read and security end in the socket cells; a socket that failed
// shows its NG from the poll and no checksum.
TEST_F(EngineTest, DeviceResultsInTheSocketCells) {
    ServedWriter served("family1.set", "family1.prs", [](sim::WriterOptions& options) {
        options.faults.targets.push_back(sim::TargetFault{5, 0, 43, false});
    });
    ASSERT_TRUE(served.Ready());
    engine.Open(&window, "t");
    ASSERT_TRUE(Pump([&] { return view.state.deviceReady; }));
    ASSERT_TRUE(Settle());

    ASSERT_TRUE(Run(RequestKind::kDeviceChecksum));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].rfind("Kestrin|KV 5 : ", 0), 0u) << boxes.shown[0];
    const auto checksums = view.Cells(1);
    for (size_t i = 0; i < 8; ++i) {
        if (i == 4) {
            EXPECT_EQ(checksums[i], "");
            EXPECT_EQ(view.cells[i][2], "NG");
            continue;
        }
        EXPECT_EQ(checksums[i].size(), 4u) << i;
        EXPECT_EQ(checksums[i].find_first_not_of("0123456789ABCDEF"), std::string::npos);
        EXPECT_EQ(checksums[i], checksums[0]);  // the same image in every target
    }
    EXPECT_TRUE(view.state.idle);
    EXPECT_TRUE(view.state.deviceReady);

    served.writer().SetFaults({});
    ASSERT_TRUE(Run(RequestKind::kDeviceChecksum));
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(view.Cells(1)[4], checksums[0]);

    for (RequestKind kind : {RequestKind::kSignature, RequestKind::kSecurity}) {
        ASSERT_TRUE(Run(kind));
        std::array<std::string, 8> ok;
        ok.fill(" OK");
        EXPECT_EQ(view.Cells(2), ok);
        EXPECT_EQ(view.Cells(1), kEmptyCells);  // cleared at the start
    }
    EXPECT_EQ(boxes.shown.size(), 1u);
    engine.Close();
}

// Targets that fail the EPV: one message line per failed socket, in socket order, with the
// target's status text; a target that did not answer (44) shows the None tile, any other code the
// darkened unit; the others stay OK and the window is ready for the next targets.
TEST_F(EngineTest, FailedTargetsByTheirCodes) {
    ServedWriter served("family1.set", "family1.prs", [](sim::WriterOptions& options) {
        options.faults.targets.push_back(sim::TargetFault{2, 0, 43, false});
        options.faults.targets.push_back(sim::TargetFault{4, 0, 44, false});
    });
    ASSERT_TRUE(served.Ready());
    engine.Open(&window, "t");
    ASSERT_TRUE(Pump([&] { return view.state.deviceReady; }));
    ASSERT_TRUE(Settle());

    ASSERT_TRUE(Run(RequestKind::kEpv));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0],
              std::string("Kestrin|KV 2 : ") + qel::messages::TargetStatusText(43, true) +
                  "  \nKV 4 : " + qel::messages::TargetStatusText(44, true) + "  \n");
    for (size_t i = 0; i < 8; ++i) {
        const bool failed = i == 1 || i == 3;
        EXPECT_EQ(view.cells[i][2], failed ? "NG" : "OK") << i;
        EXPECT_EQ(view.pictures[i], i == 1   ? SocketPicture::Failed
                                    : i == 3 ? SocketPicture::Absent
                                             : SocketPicture::Normal)
            << i;
    }
    EXPECT_TRUE(view.state.idle);
    EXPECT_TRUE(view.state.deviceReady);
    EXPECT_FALSE(view.state.menusGreyed);
    EXPECT_EQ(engine.Session()->ButtonMask, 0);  // released again for the next press
    engine.Close();
}

// The operator presses the start button on the writer: the next poll starts the EPV. Polls
// without a press send nothing visible.
TEST_F(EngineTest, StartButtonOnTheWriterStartsTheEpv) {
    ServedWriter served("family1.set", "family1.prs");
    ASSERT_TRUE(served.Ready());
    engine.SetTraceOn(true);
    engine.Open(&window, "t");
    ASSERT_TRUE(Pump([&] { return view.state.deviceReady; }));
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(view.poll);

    for (int i = 0; i < 3; ++i) {
        engine.PollStartButton();
        ASSERT_TRUE(Settle(100ms));
    }
    EXPECT_FALSE(view.Traced(">>COMMAND: AutoProcedure(Epv)"));
    EXPECT_EQ(view.Cells(2), kEmptyCells);

    served.writer().PressStartButton();
    engine.PollStartButton();
    ASSERT_TRUE(Pump([&] { return !view.state.idle; }, 5s));
    ASSERT_TRUE(Settle());
    std::array<std::string, 8> ok;
    ok.fill("OK");
    EXPECT_EQ(view.Cells(2), ok);
    EXPECT_TRUE(view.Traced(">>COMMAND: AutoProcedure(Epv)"));
    EXPECT_TRUE(boxes.shown.empty());

    // The press is reported once.
    engine.PollStartButton();
    ASSERT_TRUE(Settle(100ms));
    EXPECT_EQ(view.Cells(2), ok);
    engine.Close();
}

// One command of more records than the library's ring holds: every notification is answered
// with one fetch, so the engine reads each record once and sees the command's end.
TEST_F(EngineTest, MoreRecordsThanTheRingStayInStep) {
    ServedWriter served("family1.set", "family1.prs",
                        [](sim::WriterOptions& options) { options.speed = 0.05; });
    ASSERT_TRUE(served.Ready());
    engine.SetTraceOn(true);
    engine.Open(&window, "t");
    ASSERT_TRUE(Pump([&] { return view.state.deviceReady; }));
    ASSERT_TRUE(Settle());

    // The writer reports its progress as time passes: how many records one EPV gives depends on
    // how fast this machine runs. EPVs follow each other until the ring has gone round.
    size_t records = 0;
    for (int run = 0; run < 20 && records <= size_t(QelRING_SIZE); ++run) {
        const size_t before = handled;
        engine.Send(RequestKind::kEpv);
        ASSERT_TRUE(Pump([&] { return view.state.idle; }, 120s));
        const size_t these = handled - before;
        records += these;
        std::array<std::string, 8> ok;
        ok.fill("OK");
        EXPECT_EQ(view.Cells(2), ok);
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(view.progress, 0);
        // Each record traced once, with its elapsed time: the command's lines follow its
        // dispatch line without a gap or a repeat of the ring's slots.
        size_t timed = 0;
        for (const std::string& line : view.trace) timed += line.find(" msec") != std::string::npos;
        EXPECT_LE(timed, these);
        EXPECT_GE(timed + 2, these) << "records went untraced";  // the last one has no time
        ASSERT_TRUE(Settle());
    }
    RecordProperty("records", int(records));
    EXPECT_GT(records, size_t(QelRING_SIZE)) << "the EPVs did not wrap the ring";
    engine.Close();
}

// The writer goes away: the next command ends with the link message, the commands go grey and
// Reconnect is offered; Reconnect on the returned writer starts again and the EPV works.
TEST_F(EngineTest, DroppedLinkThenReconnectStartsAgain) {
    ServedWriter served("family1.set", "family1.prs");
    ASSERT_TRUE(served.Ready());
    engine.SetTraceOn(true);
    engine.Open(&window, "t");
    ASSERT_TRUE(Pump([&] { return view.state.deviceReady; }));
    ASSERT_TRUE(Settle());

    served.Stop();
    engine.Send(RequestKind::kBlank);
    ASSERT_TRUE(Pump([&] { return view.state.linkLost; }));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].rfind("Kestrin|", 0), 0u);
    EXPECT_TRUE(view.state.idle);
    EXPECT_FALSE(view.state.deviceReady);
    EXPECT_FALSE(view.poll);
    EXPECT_TRUE(view.Traced("choose Reconnect"));

    served.Serve();
    ASSERT_TRUE(served.Ready());
    engine.CloseForReconnect();
    window.Drop();
    engine.Open(&window, "t");
    ASSERT_TRUE(Pump([&] { return view.state.deviceReady; }));
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(view.state.linkLost);
    ASSERT_TRUE(Run(RequestKind::kEpv));
    std::array<std::string, 8> ok;
    ok.fill("OK");
    EXPECT_EQ(view.Cells(2), ok);
    EXPECT_EQ(boxes.shown.size(), 1u);
    engine.Close();
}

}  // namespace
}  // namespace qelshell
