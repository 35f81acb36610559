// The worker's request handling: idle entry actions, what happens to requests while busy,
// abort, the progress ring and closing while an operation runs.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <thread>

#include "devctl/variant.h"
#include "messages/messages.h"
#include "support/scripted_port.h"
#include "support/session_fixture.h"
#include "worker/message_queue.h"

namespace {

using namespace std::chrono_literals;
using qeltest::Bytes;
using qeltest::ScriptedPort;
using qeltest::SessionFixture;

// Devices added under this description are the ones Reset opens.
const std::string kWriter(qel::kTraits.writerDescription);

// A port whose reads wait until the test opens the gate: keeps the worker busy in a step.
class GatedPort : public qel::usb::UsbPort {
  public:
    // The gate's state is static and so shared by every instance and every test. That is why each
    // test calls Close() before it creates the fixture.
    explicit GatedPort(std::shared_ptr<ScriptedPort> script) : script_(std::move(script)) {}
    static void Open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    // Close also sets waiting_ back to 0, so WaitUntilBlocked only counts reads that start after
    // this call.
    static void Close() {
        std::lock_guard lock(mutex_);
        open_ = false;
        waiting_ = 0;
    }
    // True once a read has reached the gate since the last Close(), or false when the timeout
    // passes first.
    static bool WaitUntilBlocked(std::chrono::milliseconds timeout = 5s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [] { return waiting_ > 0; });
    }
    // Writes pass straight to the script without waiting, so only reads are held at the gate.
    bool Write(std::span<const uint8_t> bytes, size_t& written) override {
        return script_->Write(bytes, written);
    }
    // The read counts itself and notifies before blocking, which lets WaitUntilBlocked see the
    // worker parked inside a step. waiting_ is never decreased here.
    bool Read(std::span<uint8_t> buffer, size_t& got) override {
        {
            std::unique_lock lock(mutex_);
            ++waiting_;
            changed_.notify_all();
            changed_.wait(lock, [] { return open_; });
        }
        return script_->Read(buffer, got);
    }
    bool SerialNumber(std::string& serial) override { return script_->SerialNumber(serial); }

  private:
    std::shared_ptr<ScriptedPort> script_;
    static inline std::mutex mutex_;
    static inline std::condition_variable changed_;
    static inline bool open_ = false;
    static inline int waiting_ = 0;
};

std::string Text(const ProgressRecord& r) {
    return r.Text;
}

// TakeInRange returns the oldest posted message between 1124 and 1146: first 1131, then 1125, then
// nothing, because 1150 and 1160 lie outside. The wider WaitInRange then returns 1150 and 1160 in
// the order they were posted.
TEST(MessageQueue, TakesFirstInRangeAndKeepsTheRest) {
    qel::worker::MessageQueue queue;
    for (uint32_t m : {1150u, 1131u, 1125u, 1160u}) queue.Post(m);
    EXPECT_EQ(queue.TakeInRange(1124, 1146), 1131u);
    EXPECT_EQ(queue.TakeInRange(1124, 1146), 1125u);
    EXPECT_EQ(queue.TakeInRange(1124, 1146), std::nullopt);
    EXPECT_EQ(queue.WaitInRange(1124, 1172), 1150u);  // order kept among the rest
    EXPECT_EQ(queue.WaitInRange(1124, 1172), 1160u);
    EXPECT_EQ(queue.Size(), 0u);
}

// Without a Reset the link is closed. A blank request gets one final record with the link-closed
// error and empty text, the state stays idle, and no further record follows.
TEST(Worker, ClosedLinkFailsWith131AndNoText) {
    SessionFixture fixture;
    QelFlshBlnk(fixture.session(), 0);
    auto record = fixture.Next();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Err, QelERR_LINK_CLOSED);
    EXPECT_EQ(Text(*record), "");
    EXPECT_TRUE(qeltest::IsFinal(*record));
    EXPECT_EQ(fixture.session()->State, QelSEQ_IDLE);
    EXPECT_TRUE(fixture.Drain(100ms).empty());
}

// No device was added, so Reset fails with the no-writer error. Its text is the English text for
// writer error 32, and the link handle stays closed.
TEST(Worker, NoWriterReportsCode32WithItsText) {
    SessionFixture fixture;
    fixture.session()->EnglishMessages = 1;
    ProgressRecord record = fixture.Reset();
    EXPECT_EQ(record.Err, QelERR_NO_WRITER);
    EXPECT_EQ(Text(record), qel::messages::WriterErrorText(32, true));
    EXPECT_EQ(fixture.session()->LinkHandle, QelLINK_CLOSED);
}

// The second Reset reuses the open link, so there is still one enumeration and one open.
TEST(Worker, ResetOpensTheLinkOnceAndReportsCompletion) {
    auto port = std::make_shared<ScriptedPort>();
    SessionFixture fixture;
    fixture.driver().AddDevice(kWriter, "SN1", ScriptedPort::Opener(port));
    ProgressRecord first = fixture.Reset();
    EXPECT_EQ(first.Err, 0u);
    EXPECT_EQ(first.Seq, QelSEQ_RESET);
    EXPECT_EQ(Text(first), "RESET Command Completion");
    EXPECT_TRUE(qeltest::IsFinal(first));
    EXPECT_NE(fixture.session()->LinkHandle, QelLINK_CLOSED);

    ProgressRecord second = fixture.Reset();
    EXPECT_EQ(second.Err, 0u);
    EXPECT_EQ(fixture.driver().CountCalls(), 1u);  // no second enumeration
    EXPECT_EQ(port->Opens(), 1u);
}

// An abort while idle returns 0 and yields exactly one final "ABORT ok." record, and the state
// stays idle.
TEST(Worker, AbortWhileIdleYieldsOneRecordAndNoStateChange) {
    SessionFixture fixture;
    EXPECT_EQ(QelFlshAbort(fixture.session(), nullptr), 0u);
    auto records = fixture.Drain(200ms);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Text(records[0]), "ABORT ok.");
    EXPECT_EQ(records[0].Err, 0u);
    EXPECT_TRUE(qeltest::IsFinal(records[0]));
    EXPECT_EQ(fixture.session()->State, QelSEQ_IDLE);
}

// Neither request posts a record, but both take their arguments into the session: ModeArgument 7
// and Image[0] 6.
TEST(Worker, IgnoredRequestsProduceNothing) {
    SessionFixture fixture;
    ParameterRecord parameters{};
    parameters.Image[0] = 6;
    QelFlshModeChange(fixture.session(), &parameters, 7);
    QelFlshV850Self(fixture.session(), &parameters);
    EXPECT_TRUE(fixture.Drain(200ms).empty());
    EXPECT_EQ(fixture.session()->ModeArgument, 7u);
    EXPECT_EQ(fixture.session()->Parameters.Image[0], 6);
}

// While a step runs: device requests are dropped, abort is remembered, requests from the
// initialization on wait and run afterwards.
TEST(Worker, BusyDropsDeviceRequestsAndKeepsLaterOnes) {
    auto script = std::make_shared<ScriptedPort>();
    // Replies come in request order: this one answers the build-number request, the next one the
    // start request.
    script->Reply({0x1C, 0x00, 0x02, 0x01, 0x23, 0x00, 0x00});  // build number 0x0123
    script->Reply({0x01, 0x00, 0x01, 0x1A, 0x00, 0x00});        // start refused: 26
    // The gate is open during Reset and closed after it, so only the next operation's read blocks.
    GatedPort::Close();
    SessionFixture fixture;
    fixture.session()->EnglishMessages = 1;
    fixture.driver().AddDevice(kWriter, "",
                               [script] { return std::make_unique<GatedPort>(script); });
    GatedPort::Open();
    ASSERT_EQ(fixture.Reset().Err, 0u);
    GatedPort::Close();

    QelFlshBuildNo(fixture.session(), 0);
    // The worker is now parked in the build-number read, so the blank and start requests arrive
    // while it is busy.
    ASSERT_TRUE(GatedPort::WaitUntilBlocked());
    QelFlshBlnk(fixture.session(), 0);  // dropped
    QelStartCmd(fixture.session(), 0);  // waits
    GatedPort::Open();

    // Expected records: build-number completion, then the start request's "Initialization ..."
    // with Val 1, then START failing with 26. No written frame begins with CMD_BLANK, which shows
    // the blank request was dropped.
    auto records = fixture.Drain();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(Text(records[0]), "Build No Command Completion");
    EXPECT_EQ(fixture.session()->BuildNumber, 0x0123);
    EXPECT_EQ(Text(records[1]), "Initialization ...");
    EXPECT_EQ(records[1].Val, 1u);
    EXPECT_EQ(records[2].Err, 26u);
    EXPECT_EQ(records[2].Seq, QelSEQ_START);
    for (const Bytes& frame : script->Writes()) EXPECT_NE(frame[0], CMD_BLANK);
}

// The abort sent during the build-number step is remembered. The queued start shows its
// initialization record, then ends as a final "Sequence Aborted." with error 0 instead of running.
// Only the build-number frame was ever written, and AbortRequested is cleared again.
TEST(Worker, AbortWhileBusyReplacesTheNextOperation) {
    auto script = std::make_shared<ScriptedPort>();
    script->Reply({0x1C, 0x00, 0x02, 0x01, 0x23, 0x00, 0x00});
    GatedPort::Close();
    SessionFixture fixture;
    fixture.driver().AddDevice(kWriter, "",
                               [script] { return std::make_unique<GatedPort>(script); });
    GatedPort::Open();
    ASSERT_EQ(fixture.Reset().Err, 0u);
    GatedPort::Close();

    QelFlshBuildNo(fixture.session(), 0);
    ASSERT_TRUE(GatedPort::WaitUntilBlocked());
    QelFlshAbort(fixture.session(), nullptr);
    QelStartCmd(fixture.session(), 0);
    GatedPort::Open();

    auto records = fixture.Drain();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(Text(records[0]), "Build No Command Completion");
    EXPECT_EQ(Text(records[1]), "Initialization ...");
    EXPECT_EQ(Text(records[2]), "Sequence Aborted.");
    EXPECT_EQ(records[2].Err, 0u);
    EXPECT_TRUE(qeltest::IsFinal(records[2]));
    EXPECT_EQ(script->Writes().size(), 1u);  // the initialization sent nothing
    EXPECT_EQ(fixture.session()->AbortRequested, 0u);
}

// 1000 aborts fill the ring once, so WriteIndex wraps to 0. 999 fetches leave ReadIndex at 999,
// and the 1000th fetch returns slot 999 and wraps ReadIndex to 0. Slots 1 and 500, already
// fetched, read back empty. The next abort lands in slot 0.
TEST(Worker, RingWrapsAtOneThousandAndClearsStaleTexts) {
    SessionFixture fixture;
    SessionBlock* s = fixture.session();
    for (int i = 0; i < 1000; ++i) QelFlshAbort(s, nullptr);
    ASSERT_TRUE(fixture.window().WaitFor(1000));
    EXPECT_EQ(s->WriteIndex, 0u);
    for (int i = 0; i < 999; ++i) QelFlshGetProg(s);
    EXPECT_EQ(s->ReadIndex, 999u);
    ProgressRecord* last = QelFlshGetProg(s);
    EXPECT_EQ(last, &s->ProgressRing[999]);
    EXPECT_STREQ(last->Text, "ABORT ok.");
    EXPECT_EQ(s->ReadIndex, 0u);
    EXPECT_STREQ(s->ProgressRing[500].Text, "");
    EXPECT_STREQ(s->ProgressRing[1].Text, "");

    QelFlshAbort(s, nullptr);
    ASSERT_TRUE(fixture.window().WaitFor(1001));
    ProgressRecord* next = QelFlshGetProg(s);
    EXPECT_EQ(next, &s->ProgressRing[0]);
    EXPECT_STREQ(next->Text, "ABORT ok.");
}

// A reader that runs behind at the wrap must not lose texts already published.
TEST(Worker, WrapKeepsRecordsNotYetFetched) {
    // Three records go past the end of the ring. After 1000 fetches, each of the three further
    // fetches still returns "ABORT ok.".
    SessionFixture fixture;
    SessionBlock* s = fixture.session();
    for (int i = 0; i < 1003; ++i) QelFlshAbort(s, nullptr);
    ASSERT_TRUE(fixture.window().WaitFor(1003));
    for (int i = 0; i < 1000; ++i) QelFlshGetProg(s);
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(QelFlshGetProg(s)->Text, "ABORT ok.");
}

// A 16-character serial is copied into DeviceSerial and compared as 16 raw bytes. Success posts no
// record. After FailSerial, the request posts one record with QelERR_NULL_HANDLE.
TEST(Worker, DeviceInformationCopiesTheSerialOrReportsFailure) {
    auto port = std::make_shared<ScriptedPort>();
    port->SetSerial("FT12345678901234");
    SessionFixture fixture;
    fixture.driver().AddDevice(kWriter, "", ScriptedPort::Opener(port));
    ASSERT_EQ(fixture.Reset().Err, 0u);
    QelGetDeviceInfo(fixture.session(), 0);
    EXPECT_TRUE(fixture.Drain(200ms).empty());  // success reports nothing
    EXPECT_EQ(std::string(fixture.session()->DeviceSerial, 16), "FT12345678901234");

    port->FailSerial(true);
    QelGetDeviceInfo(fixture.session(), 0);
    auto record = fixture.Next();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Err, QelERR_NULL_HANDLE);
}

// The worker is parked inside a read when Close() is called. Close returns after roughly three
// seconds (at least 2.9 s, less than 10 s) without waiting for the step to finish. The fixture is
// held by unique_ptr so that Close runs while the fixture object is still alive.
TEST(Worker, CloseWhileBusyReturnsAndFreesNothingInUse) {
    auto script = std::make_shared<ScriptedPort>();
    GatedPort::Close();
    auto fixture = std::make_unique<SessionFixture>();
    fixture->driver().AddDevice(kWriter, "",
                                [script] { return std::make_unique<GatedPort>(script); });
    GatedPort::Open();
    ASSERT_EQ(fixture->Reset().Err, 0u);
    GatedPort::Close();
    QelFlshBuildNo(fixture->session(), 0);
    ASSERT_TRUE(GatedPort::WaitUntilBlocked());

    auto started = std::chrono::steady_clock::now();
    fixture->Close();
    auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, 2900ms);
    EXPECT_LT(waited, 10s);
    // The worker still owns the block; let it finish (sanitizers check nothing freed is touched
    // and nothing leaks).
    GatedPort::Open();
    std::this_thread::sleep_for(300ms);
}

}  // namespace
