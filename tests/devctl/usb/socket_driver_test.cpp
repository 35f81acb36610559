// The socket backend against real Unix-socket peers in a temporary writer directory.
#include "usb/socket_driver.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;
using qel::usb::SocketDriver;

// Short enough to keep the timing test quick. The silent-writer test checks the elapsed time
// against it.
constexpr uint32_t kShortTimeoutMs = 200;

// A fresh directory, removed with everything in it at the end. Short, because socket paths are.
class TempDir {
  public:
    // mkdtemp fills in the X's in place. If it fails, path_ stays empty.
    TempDir() {
        std::string pattern = "/tmp/qel-usb-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

void WriteText(const fs::path& file, const std::string& text) {
    // Binary mode writes the text byte for byte, so the trailing newlines the description tests
    // depend on are not translated.
    std::ofstream(file, std::ios::binary) << text;
}

// Sets an environment variable for one scope and restores it afterwards.
class ScopedEnv {
  public:
    // Only the pointer to the name is kept, so the name must outlive the object; string literals
    // are used here. The old value is saved before the change, and a null value unsets the
    // variable.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    // Puts back the saved value, or removes the variable if it did not exist before.
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// Saves the library's current read timeout and restores it when the scope ends, so a short or very
// long timeout stays inside one test.
class ScopedReadTimeout {
  public:
    explicit ScopedReadTimeout(uint32_t ms) : old_(qel::usb::ReadTimeoutMs()) {
        qel::usb::SetReadTimeoutMs(ms);
    }
    ~ScopedReadTimeout() { qel::usb::SetReadTimeoutMs(old_); }

  private:
    uint32_t old_;
};

// A virtual writer played by the test: a listening socket NAME.sock with NAME.desc (and
// NAME.serial when given). Serve() runs `session` on the first connection in a thread.
class TestWriter {
  public:
    // bind creates NAME.sock. The zeroed address keeps its last byte as the terminator, so strncpy
    // cuts an over-long path instead of overrunning it. bound_ is true only if both bind and
    // listen succeeded, which the tests assert before relying on the socket.
    TestWriter(const fs::path& dir, const std::string& name, const std::string& descFile,
               std::optional<std::string> serialFile = std::nullopt) {
        WriteText(dir / (name + ".desc"), descFile);
        if (serialFile) WriteText(dir / (name + ".serial"), *serialFile);
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = (dir / (name + ".sock")).native();
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        bound_ = ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(listener_, 4) == 0;
    }
    // The session thread is joined before the listener is closed, so the thread never polls a
    // descriptor that has been closed.
    ~TestWriter() {
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    bool bound() const { return bound_; }

    // Only the first connection is accepted. The session runs on the worker thread and the client
    // end is closed right after it returns, which a test sees as end of stream.
    void Serve(std::function<void(int)> session) {
        thread_ = std::thread([this, session = std::move(session)] {
            pollfd entry{listener_, POLLIN, 0};
            if (::poll(&entry, 1, 5000) != 1) return;  // nobody came: end instead of hanging
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            session(client);
            ::close(client);
        });
    }
    // Waits until the session ended (and its connection was closed).
    void Finish() {
        if (thread_.joinable()) thread_.join();
    }

  private:
    int listener_ = -1;
    bool bound_ = false;
    std::thread thread_;
};

// Peer helpers.
Bytes ReceiveExactly(int fd, size_t count) {
    Bytes bytes(count);
    size_t got = 0;
    while (got < count) {
        const ssize_t n = ::recv(fd, bytes.data() + got, count - got, 0);
        if (n <= 0) break;
        got += size_t(n);
    }
    bytes.resize(got);
    return bytes;
}
// MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE.
// Because of ASSERT, a failure leaves only this helper, not the whole test.
void SendAll(int fd, const Bytes& bytes) {
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
}

std::chrono::milliseconds Since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// dir_ is declared before driver_, so the directory exists when the driver is built and is removed
// only after the driver is destroyed.
class SocketDriverTest : public ::testing::Test {
  protected:
    TempDir dir_;
    SocketDriver driver_{dir_.path()};
};

// Listing follows name order, so writer-a comes first even though it was created second. writer-c
// loses its .desc file and orphan.desc has no socket beside it, so each is skipped and the count
// is 2.
TEST_F(SocketDriverTest, EnumeratesWritersInNameOrderAndIgnoresSocketsWithoutDescription) {
    TestWriter b(dir_.path(), "writer-b", "Application Kestrin-01\n");
    TestWriter a(dir_.path(), "writer-a", "Application Dovelin-01 extra\n\n");
    TestWriter c(dir_.path(), "writer-c", "third");
    ASSERT_TRUE(a.bound() && b.bound() && c.bound());
    fs::remove(dir_.path() / "writer-c.desc");
    WriteText(dir_.path() / "orphan.desc", "no socket beside it");

    ASSERT_EQ(driver_.Count(), 2u);
    // Only one trailing newline is removed: "extra\n\n" becomes "extra\n".
    EXPECT_EQ(driver_.Description(0), "Application Dovelin-01 extra\n");  // one newline removed
    EXPECT_EQ(driver_.Description(1), "Application Kestrin-01");
    EXPECT_EQ(driver_.Description(2), "");
}

// A directory that does not exist means no writers and a null open, not an error.
TEST_F(SocketDriverTest, MissingDirectoryHasNoWriters) {
    SocketDriver driver(dir_.path() / "absent");
    EXPECT_EQ(driver.Count(), 0u);
    EXPECT_EQ(driver.OpenByDescription("Application Kestrin-01"), nullptr);
}

// Of a 100000-byte description file, only the first 256 bytes are taken.
TEST_F(SocketDriverTest, DescriptionIsReadWithASizeCap) {
    TestWriter w(dir_.path(), "big", std::string(100000, 'x'));
    ASSERT_EQ(driver_.Count(), 1u);
    EXPECT_EQ(driver_.Description(0), std::string(256, 'x'));
}

// a-other has a different description. b-first and c-second both match, and name order puts
// b-first first, so only b-first serves a session. Its serial file ends in a newline that must not
// come back.
TEST_F(SocketDriverTest, ExchangesBytesWithTheFirstWriterOfThatDescription) {
    TestWriter other(dir_.path(), "a-other", "Application Dovelin-01");
    TestWriter first(dir_.path(), "b-first", "Application Kestrin-01", "KS-0001\n");
    TestWriter second(dir_.path(), "c-second", "Application Kestrin-01");
    const Bytes request = {0x22, 0x00, 0x00, 0x83, 0xB6};
    const Bytes answer = {0x01, 0x00, 0x09, 0x01, 1, 1, 1, 1, 1, 1, 1, 1, 0xAA, 0xBB};
    Bytes received;
    first.Serve([&](int fd) {
        received = ReceiveExactly(fd, request.size());
        SendAll(fd, answer);
    });

    auto port = driver_.OpenByDescription("Application Kestrin-01");
    ASSERT_NE(port, nullptr);
    size_t written = 0;
    ASSERT_TRUE(port->Write(request, written));
    EXPECT_EQ(written, request.size());
    Bytes buffer(answer.size());
    size_t got = 0;
    ASSERT_TRUE(port->Read(buffer, got));
    EXPECT_EQ(got, answer.size());
    EXPECT_EQ(buffer, answer);
    // Joining the session thread first ensures its write to received is complete before that value
    // is compared.
    first.Finish();
    EXPECT_EQ(received, request);

    std::string serial;
    ASSERT_TRUE(port->SerialNumber(serial));
    EXPECT_EQ(serial, "KS-0001");
}

// When the first writer's scope ends its listener is closed but the socket file remains.
// Connecting to it fails, and the driver moves on to b-live.
TEST_F(SocketDriverTest, SkipsAStaleSocketNobodyListensOn) {
    {
        TestWriter dead(dir_.path(), "a-dead", "Application Kestrin-01");
    }  // its socket file stays behind, but nobody listens any more
    TestWriter live(dir_.path(), "b-live", "Application Kestrin-01");
    live.Serve([](int fd) { SendAll(fd, {0x42}); });

    auto port = driver_.OpenByDescription("Application Kestrin-01");
    ASSERT_NE(port, nullptr);
    uint8_t byte = 0;
    size_t got = 0;
    ASSERT_TRUE(port->Read({&byte, 1}, got));
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(byte, 0x42);
}

// The writer sends 3 of the 6 requested bytes and stays connected. Read waits for the whole
// timeout and then returns true with 3 bytes: at least 190 ms, but less than 2000 ms.
TEST_F(SocketDriverTest, SilentWriterGivesAShortReadAfterTheTimeOut) {
    ScopedReadTimeout timeout(kShortTimeoutMs);
    TestWriter w(dir_.path(), "w", "Application Kestrin-01");
    w.Serve([](int fd) {
        SendAll(fd, {0x01, 0x00, 0x01});
        ReceiveExactly(fd, 1);  // stays connected until the test says goodbye
    });
    auto port = driver_.OpenByDescription("Application Kestrin-01");
    ASSERT_NE(port, nullptr);

    Bytes buffer(6);
    size_t got = 0;
    const auto start = Clock::now();
    EXPECT_TRUE(port->Read(buffer, got));
    const auto elapsed = Since(start);
    EXPECT_EQ(got, 3u);
    EXPECT_GE(elapsed.count(), kShortTimeoutMs - 10);
    EXPECT_LT(elapsed.count(), 10 * kShortTimeoutMs);

    // This write supplies the one byte the session waits for. That lets the session end, so the
    // TestWriter destructor's join can return.
    size_t written = 0;
    EXPECT_TRUE(port->Write(Bytes{0x00}, written));
}

// The writer sends 2 bytes and closes. End of stream ends the read at once with ok true and 2
// bytes, rather than after the 60 s timeout. A later read gives ok true with 0 bytes.
TEST_F(SocketDriverTest, WriterThatClosesMidAnswerGivesAShortReadAtOnce) {
    ScopedReadTimeout timeout(60000);  // a wait for the time-out would show as a hung test
    TestWriter w(dir_.path(), "w", "Application Kestrin-01");
    w.Serve([](int fd) { SendAll(fd, {0x01, 0x00}); });
    auto port = driver_.OpenByDescription("Application Kestrin-01");
    ASSERT_NE(port, nullptr);

    Bytes buffer(14);
    size_t got = 0;
    const auto start = Clock::now();
    EXPECT_TRUE(port->Read(buffer, got));
    EXPECT_EQ(got, 2u);
    EXPECT_LT(Since(start).count(), 10000);

    got = 99;
    EXPECT_TRUE(port->Read(buffer, got));  // and nothing more after that
    EXPECT_EQ(got, 0u);
}

// The session returns at once, so once Finish() returns the writer's end is closed. The write then
// fails and reports 0 bytes written.
TEST_F(SocketDriverTest, WriteToAWriterThatClosedFails) {
    TestWriter w(dir_.path(), "w", "Application Kestrin-01");
    w.Serve([](int) {});
    auto port = driver_.OpenByDescription("Application Kestrin-01");
    ASSERT_NE(port, nullptr);
    w.Finish();

    size_t written = 99;
    EXPECT_FALSE(port->Write(Bytes{0x16, 0x00, 0x00, 0x00, 0x00}, written));
    EXPECT_EQ(written, 0u);
}

// A 20-character serial comes back as its first 16 characters. A writer without a .serial file
// still opens, but its SerialNumber returns false. Each writer serves an empty session so that its
// connect succeeds.
TEST_F(SocketDriverTest, SerialNumberIsCappedAndMissingSerialIsAFailure) {
    TestWriter withSerial(dir_.path(), "a", "with serial", "0123456789ABCDEFGHIJ\n");
    TestWriter without(dir_.path(), "b", "without serial");
    withSerial.Serve([](int) {});
    without.Serve([](int) {});

    std::string serial;
    auto port = driver_.OpenByDescription("with serial");
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(port->SerialNumber(serial));
    EXPECT_EQ(serial, "0123456789ABCDEF");

    port = driver_.OpenByDescription("without serial");
    ASSERT_NE(port, nullptr);
    EXPECT_FALSE(port->SerialNumber(serial));
}

// QEL_WRITER_DIR wins when it is set and non-empty. Otherwise XDG_RUNTIME_DIR/qel-writers is used
// when that variable is non-empty. Otherwise /tmp/qel-writers- followed by the user id. An empty
// value counts the same as an unset one.
TEST(WriterDirectory, FollowsTheEnvironment) {
    struct Case {
        const char* writerDir;
        const char* runtimeDir;
        std::string expected;
    };
    const std::string fallback = "/tmp/qel-writers-" + std::to_string(::getuid());
    const Case cases[] = {
        {"/srv/writers", "/run/user/7", "/srv/writers"},
        {nullptr, "/run/user/7", "/run/user/7/qel-writers"},
        {"", "/run/user/7", "/run/user/7/qel-writers"},
        {nullptr, nullptr, fallback},
        {nullptr, "", fallback},
    };
    // Both ScopedEnv objects restore their variables at the end of each pass, so no case carries
    // into the next.
    for (const Case& c : cases) {
        ScopedEnv writerDir("QEL_WRITER_DIR", c.writerDir);
        ScopedEnv runtimeDir("XDG_RUNTIME_DIR", c.runtimeDir);
        EXPECT_EQ(qel::usb::WriterDirectory(), fs::path(c.expected));
    }
}

// With no test driver set, ActiveDriver() returns the default. It finds the writer in the
// directory named by QEL_WRITER_DIR and lists it after any real devices, so the writer sits at
// index count - 1. The count is at least 1 because real devices may or may not be present.
TEST(DefaultDriver, ListsVirtualWritersAfterRealDevices) {
    TempDir dir;
    ScopedEnv writerDir("QEL_WRITER_DIR", dir.path().c_str());
    qel::usb::SetActiveDriver(nullptr);
    TestWriter w(dir.path(), "sim", "Application Kestrin-01 (virtual)");
    w.Serve([](int fd) { SendAll(fd, {0x5A}); });

    auto driver = qel::usb::ActiveDriver();
    const uint32_t count = driver->Count();
    ASSERT_GE(count, 1u);
    EXPECT_EQ(driver->Description(count - 1), "Application Kestrin-01 (virtual)");
    auto port = driver->OpenByDescription("Application Kestrin-01 (virtual)");
    ASSERT_NE(port, nullptr);
    uint8_t byte = 0;
    size_t got = 0;
    ASSERT_TRUE(port->Read({&byte, 1}, got));
    EXPECT_EQ(byte, 0x5A);
}

}  // namespace
