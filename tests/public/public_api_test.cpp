// Only the public header: what an outside program built against the shared library sees.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devctl/qel.h"
#include "sim_daemon.h"

namespace {

using namespace std::chrono_literals;

#ifdef PUBLIC_TEST_GANG
constexpr bool kGang = true;
const char* const kVariant = "gang";
#else
constexpr bool kGang = false;
const char* const kVariant = "single";
#endif

class Window : public QelWindow {
  public:
    void PostMessage(uint32_t) override {
        std::lock_guard lock(mutex_);
        ++count_;
        posted_.notify_all();
    }
    bool WaitFor(size_t n, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return posted_.wait_for(lock, timeout, [&] { return count_ >= n; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable posted_;
    size_t count_ = 0;
};

class Session {
  public:
    Session() : s_(QelFlshOpen(&window_, QelWM_SESSION_NOTIFY, nullptr)) {
        s_->EnglishMessages = 1;
    }
    ~Session() { QelFlshClose(s_); }
    SessionBlock* operator->() { return s_; }
    SessionBlock* get() { return s_; }

    std::optional<ProgressRecord> Next(std::chrono::milliseconds timeout = 15s) {
        if (!window_.WaitFor(fetched_ + 1, timeout)) return std::nullopt;
        ++fetched_;
        return *QelFlshGetProg(s_);
    }
    // Records up to the end of the operation (a second completion of an initialization
    // included).
    std::vector<ProgressRecord> Finish() {
        std::vector<ProgressRecord> records;
        while (auto r = Next()) {
            records.push_back(*r);
            if (r->Val == 100 && r->Max == 100) {
                if (r->Final == 1) records.push_back(*Next());
                break;
            }
        }
        return records;
    }
    ProgressRecord Reset() {
        uint8_t setup[28] = {};
        QelFlshReset(s_, setup);
        return *Next();
    }
    // Start and EPV: the EPV's start record (2 %) or its failure.
    ProgressRecord StartEpv() {
        Reset();
        QelStartCmd(s_, 0);
        Finish();
        for (uint32_t i = 0; i < QelSOCKETS; ++i) s_->SocketEnabled[i] = 1;
        Reset();
        s_->DstSts = s_->CompletionTag = 8;
        QelFlshEPV(s_, 0);
        auto record = Next();
        return record ? *record : ProgressRecord{};
    }
    // The progress poll's final record.
    ProgressRecord Poll() {
        QelProgress(s_, 0);
        auto records = Finish();
        return records.empty() ? ProgressRecord{} : records.back();
    }
    ProgressRecord Epv() {
        ProgressRecord start = StartEpv();
        return start.Val == 2 ? Poll() : start;
    }

  private:
    Window window_;
    SessionBlock* s_;
    size_t fetched_ = 0;
};

TEST(PublicApi, ResetOpensTheVirtualWriter) {
    SimDaemon daemon;
    ASSERT_TRUE(daemon.Start({"--variant", kVariant}));
    Session session;
    ProgressRecord record = session.Reset();
    EXPECT_STREQ(record.Text, "RESET Command Completion");
    EXPECT_EQ(record.Val, 100u);
    EXPECT_EQ(record.Err, 0u);
    EXPECT_FALSE(session.Next(300ms).has_value());  // exactly one record
}

TEST(PublicApi, NoMatchingWriterIsCode32) {
    SimDaemon daemon;
    ASSERT_TRUE(daemon.Start({"--variant", kVariant, "--description", "Some Other Device"}));
    Session session;
    ProgressRecord record = session.Reset();
    EXPECT_EQ(record.Err, 32u);
    EXPECT_STREQ(record.Text, kGang ? "ERROR: There is no system information of Kestrin "
                                    : "ERROR: There is no system information of Dovelin ");
    EXPECT_FALSE(session.Next(300ms).has_value());
}

class PublicEpv : public ::testing::Test {
  protected:
    void SetUp() override {
        std::vector<uint8_t> image(0x4000);
        for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 13 + 1);
        std::ofstream(daemon_.state().parent_path() / "image.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        const std::string set = SamplePath(kGang ? "family1.set" : "family1-single.set");
        ASSERT_TRUE(
            daemon_.Seed({"--prm", SamplePath("family1.prs"), "--set", "1", set, "--default", "1",
                          "--image", "1", (daemon_.state().parent_path() / "image.bin").string()}));
    }
    void Run(std::vector<std::string> extra, const char* speed = "200") {
        std::vector<std::string> args = {"--variant", kVariant, "--speed", speed};
        if (kGang) args.insert(args.end(), {"--sockets", "1,2,3,4,5,6,7,8"});
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(daemon_.Start(args));
    }
    SimDaemon daemon_;
};

TEST_F(PublicEpv, AllSocketsSucceed) {
    Run({});
    Session session;
    ProgressRecord final = session.Epv();
    EXPECT_EQ(final.Err, 0u) << final.Text;
    EXPECT_EQ(final.DstCmd, 8u);
    EXPECT_EQ(final.Val, 100u);
}

TEST_F(PublicEpv, SocketNotSeatedIsReported) {
    Run({"--target-fault", kGang ? "3:43" : "1:43"});
    Session session;
    ProgressRecord final = session.Epv();
    EXPECT_EQ(final.Err, 43u);
    EXPECT_STREQ(final.Text, "It is device un-seating.");
}

TEST_F(PublicEpv, LinkDroppedDuringThePollEnds) {
    Run({}, "1");  // slow enough that the poll is still running when the writer goes
    Session session;
    ASSERT_EQ(session.StartEpv().Val, 2u);
    daemon_.Stop();
    auto started = std::chrono::steady_clock::now();
    ProgressRecord final = session.Poll();
    EXPECT_NE(final.Err, 0u);
    if (kGang) {
        EXPECT_EQ(final.Err, QelERR_SHORT_READ);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}

}  // namespace
