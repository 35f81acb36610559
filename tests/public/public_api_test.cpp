// Only the public header: what an outside program built against the shared library sees.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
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
// The build macro selects the writer variant. kVariant is passed to the daemon, and kGang picks
// the expected texts and sockets.
constexpr bool kGang = true;
const char* const kVariant = "gang";
#else
constexpr bool kGang = false;
const char* const kVariant = "single";
#endif

// Counts the library's posted messages. WaitFor(n) returns true once at least n have arrived, or
// false at the timeout.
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

// Wraps one open session. Each posted message stands for one progress record, and fetched_ counts
// those already taken, so Next waits for one more message than has been consumed.
class Session {
  public:
    explicit Session(const char* name = nullptr)
        : s_(QelFlshOpen(&window_, QelWM_SESSION_NOTIFY, name)) {
        // English texts, so the string comparisons below hold.
        s_->EnglishMessages = 1;
    }
    ~Session() { QelFlshClose(s_); }
    SessionBlock* operator->() { return s_; }
    SessionBlock* get() { return s_; }

    // Returns a copy of the session's current record once a new message has been posted, or
    // nullopt after the timeout.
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
        // The reset takes a 28-byte set-up block, all zero here.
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
        // Collects records until the operation ends. With no records at all, a default record is
        // returned.
        QelProgress(s_, 0);
        auto records = Finish();
        return records.empty() ? ProgressRecord{} : records.back();
    }
    ProgressRecord Epv() {
        // A start record of Val 2 means the EPV is running and must be polled. Anything else is
        // already the failure.
        ProgressRecord start = StartEpv();
        return start.Val == 2 ? Poll() : start;
    }
    // The serial number the open link reports.
    std::string DeviceSerial() {
        QelGetDeviceInfo(s_, 0);
        // A successful query posts nothing: the build number's record marks its end.
        QelFlshBuildNo(s_, 0);
        Finish();
        // strnlen bounds the read by the array, for a serial that fills it without a NUL.
        return std::string(s_->DeviceSerial, strnlen(s_->DeviceSerial, sizeof s_->DeviceSerial));
    }

  private:
    Window window_;
    SessionBlock* s_;
    size_t fetched_ = 0;
};

// One reset against a running simulator must post exactly one completion record.
TEST(PublicApi, ResetOpensTheVirtualWriter) {
    SimDaemon daemon;
    ASSERT_TRUE(daemon.Start({"--variant", kVariant}));
    Session session;
    ProgressRecord record = session.Reset();
    EXPECT_STREQ(record.Text, "RESET Command Completion");
    EXPECT_EQ(record.Val, 100u);
    EXPECT_EQ(record.Err, 0u);
    // Waiting 300 ms with nothing arriving shows no second record was posted.
    EXPECT_FALSE(session.Next(300ms).has_value());  // exactly one record
}

// A writer whose description does not match the variant is rejected with error 32. The text names
// the variant's family.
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
    // Writes a 16 KiB image whose byte i is i*13+1 modulo 256 (i = 1 gives 14, i = 20 gives 261,
    // so 5). It seeds writer w1's state with the sample parameter file, setting 1 as default and
    // that image.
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
    // Starts w1 at the given speed. A gang writer is also given all eight sockets.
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
    // The fault is placed on socket 3 for the gang writer and socket 1 for the single one. Either
    // way, error 43 with its text must come back.
    Run({"--target-fault", kGang ? "3:43" : "1:43"});
    Session session;
    ProgressRecord final = session.Epv();
    EXPECT_EQ(final.Err, 43u);
    EXPECT_STREQ(final.Text, "It is device un-seating.");
}

TEST_F(PublicEpv, LinkDroppedDuringThePollEnds) {
    // Speed 1 keeps the EPV running long enough to stop the daemon in the middle of it.
    Run({}, "1");  // slow enough that the poll is still running when the writer goes
    Session session;
    ASSERT_EQ(session.StartEpv().Val, 2u);
    // Killing the writer mid-poll must end the poll with an error, within 30 s, instead of leaving
    // it waiting.
    daemon_.Stop();
    auto started = std::chrono::steady_clock::now();
    ProgressRecord final = session.Poll();
    EXPECT_NE(final.Err, 0u);
    if (kGang) {
        EXPECT_EQ(final.Err, QelERR_SHORT_READ);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}

// Several writers of the variant attached: sessions choose theirs by name.
class PublicWriterChoice : public PublicEpv {
  protected:
    // Seeds a second writer, w2, with the same files, so both can run an EPV.
    void SetUp() override {
        PublicEpv::SetUp();
        const std::string set = SamplePath(kGang ? "family1.set" : "family1-single.set");
        ASSERT_TRUE(
            daemon_.Seed({"--prm", SamplePath("family1.prs"), "--set", "1", set, "--default", "1",
                          "--image", "1", (daemon_.state().parent_path() / "image.bin").string()},
                         "w2"));
    }
    // Starts w1 with serial SERIAL-ONE and w2 with SERIAL-TWO, both of this library's variant.
    void StartBoth() {
        Run({"--serial", "SERIAL-ONE"});
        std::vector<std::string> args = {"--variant", kVariant,   "--speed",
                                         "200",       "--serial", "SERIAL-TWO"};
        if (kGang) args.insert(args.end(), {"--sockets", "1,2,3,4,5,6,7,8"});
        ASSERT_TRUE(daemon_.Start(args, "w2"));
    }
};

TEST_F(PublicWriterChoice, TwoSessionsOnTwoNamedWritersRunAnEpvEachAtOnce) {
    StartBoth();
    // One by its virtual name, one by its serial number; both open at the same time.
    Session first("w2");
    Session second("SERIAL-ONE");
    ASSERT_EQ(first.Reset().Err, 0u);
    ASSERT_EQ(second.Reset().Err, 0u);
    EXPECT_EQ(first.DeviceSerial(), "SERIAL-TWO");
    EXPECT_EQ(second.DeviceSerial(), "SERIAL-ONE");
    ASSERT_EQ(first.StartEpv().Val, 2u);
    ASSERT_EQ(second.StartEpv().Val, 2u);
    ProgressRecord a = first.Poll();
    ProgressRecord b = second.Poll();
    EXPECT_EQ(a.Err, 0u) << a.Text;
    EXPECT_EQ(b.Err, 0u) << b.Text;
    EXPECT_EQ(a.DstCmd, 8u);
    EXPECT_EQ(b.DstCmd, 8u);
}

TEST_F(PublicWriterChoice, ANameOpensOnlyThatWriterAndAHeldWriterIsInUse) {
    StartBoth();
    ASSERT_TRUE(
        daemon_.Start({"--variant", kGang ? "single" : "gang", "--serial", "OTHER-KIND"}, "other"));
    struct Case {
        const char* name;
        uint32_t err;
        const char* why;
    };
    // The holder is optional, so resetting it closes w1's session partway through the test.
    std::optional<Session> holder(std::in_place, "w1");
    ASSERT_EQ(holder->Reset().Err, 0u);
    // Unknown names and other-variant writers give QelERR_NO_WRITER. Either identity of the held
    // w1 gives QelERR_WRITER_IN_USE. A free w2, or an empty name, opens.
    const Case cases[] = {
        {"no-such-writer", QelERR_NO_WRITER, "unknown name"},
        {"other", QelERR_NO_WRITER, "a writer of the other variant is not this library's"},
        {"OTHER-KIND", QelERR_NO_WRITER, "nor by its serial number"},
        {"w1", QelERR_WRITER_IN_USE, "held by another session"},
        {"SERIAL-ONE", QelERR_WRITER_IN_USE, "the same writer by its serial number"},
        {"w2", QelOK, "the other writer is free"},
        {"", QelOK, "an empty name takes the first free writer"},
    };
    for (const Case& c : cases) {
        Session session(c.name);
        ProgressRecord record = session.Reset();
        EXPECT_EQ(record.Err, c.err) << c.why;
        if (c.err == QelERR_NO_WRITER) {
            EXPECT_STREQ(record.Text, kGang ? "ERROR: There is no system information of Kestrin "
                                            : "ERROR: There is no system information of Dovelin ")
                << c.why;
        }
        if (c.err == QelERR_WRITER_IN_USE) {
            EXPECT_NE(std::string(record.Text).find("in use by another program"), std::string::npos)
                << record.Text;
        }
        // Whether refused or accepted, each reset posts exactly one record.
        EXPECT_FALSE(session.Next(100ms).has_value()) << c.why;
    }
    holder.reset();
    Session again("w1");  // the closed session's writer is free again
    EXPECT_EQ(again.Reset().Err, 0u);
}

TEST_F(PublicWriterChoice, ListingShowsLiveWritersOnlyAndWhichTheLibraryDrives) {
    StartBoth();
    ASSERT_TRUE(daemon_.Start({"--variant", kGang ? "single" : "gang"}, "other"));
    {
        // What a killed daemon leaves: its files, and a socket bound once that nobody serves.
        std::ofstream(daemon_.dir() / "stale.desc")
            << (kGang ? "Application Kestrin-01\n" : "Application Dovelin-01\n");
        // Binding and then closing leaves a socket file that no process listens on, next to a
        // description file, as a killed daemon would.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = (daemon_.dir() / "stale.sock").string();
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }

    // With no buffer, the count is 3: the three running writers, including the other variant, and
    // not the stale pair.
    ASSERT_EQ(QelListWriters(nullptr, 0), 3u);
    QelWriterInfo writers[4] = {};
    // A capacity of 2 still reports all 3 writers but fills only two entries, so the third stays
    // zeroed.
    ASSERT_EQ(QelListWriters(writers, 2), 3u);
    EXPECT_EQ(writers[2].Kind, 0u) << "only the capacity is filled";
    ASSERT_EQ(QelListWriters(writers, 4), 3u);
    struct Expected {
        const char* name;
        const char* serial;
        uint32_t driven;
    };
    // Entries come in name order. Only writers of this library's variant are marked Driven.
    const Expected expected[] = {
        {"other", kGang ? "SIMSINGLE0001" : "SIMGANG0001", 0},
        {"w1", "SERIAL-ONE", 1},
        {"w2", "SERIAL-TWO", 1},
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(writers[i].Name, expected[i].name);
        EXPECT_STREQ(writers[i].Serial, expected[i].serial);
        EXPECT_EQ(writers[i].Driven, expected[i].driven) << expected[i].name;
        EXPECT_EQ(writers[i].Kind, QelWRITER_VIRTUAL);
        EXPECT_NE(std::string(writers[i].Description).find("Application"), std::string::npos);
    }
}

}  // namespace
