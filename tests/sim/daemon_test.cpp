// The daemon's socket contract: it listens on NAME.sock beside NAME.desc and NAME.serial in
// $QEL_WRITER_DIR, serves one client after another, and removes its files on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <thread>

#include "sim_fixture.h"

namespace {

namespace fs = std::filesystem;
using simtest::Bytes;

// $QEL_BIN_DIR/writer-sim, else writer-sim beside this test binary (both land in build/bin).
fs::path DaemonBinary() {
    // An unset QEL_BIN_DIR, or one set to an empty string, falls through to the second choice, so
    // an empty export does not send the search to the working directory.
    if (const char* dir = std::getenv("QEL_BIN_DIR"); dir && *dir)
        return fs::path(dir) / "writer-sim";
    std::error_code ec;
    // When read_symlink fails, the error goes into ec and the returned path is empty, so the
    // result is the bare relative name writer-sim, which resolves against the working directory.
    return fs::read_symlink("/proc/self/exe", ec).parent_path() / "writer-sim";
}

// Forks, and only in the child sets QEL_WRITER_DIR and execs args[0] with args as its argv, so
// args must start with the binary's path. If execv fails, the child leaves through _exit(127),
// which skips the atexit handlers and test state it copied from the parent. The parent gets the
// child's pid, or -1 when fork fails.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& writerDir) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("QEL_WRITER_DIR", writerDir.c_str(), 1);
        // execv wants a null-terminated array of mutable char pointers. The strings in args stay
        // alive because the child either execs or exits right here.
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Blocks until pid ends. A normal exit returns its status code, and death by a signal returns -1.
// So a daemon that SIGTERM kills outright never matches an expected 0.
int ExitCode(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunToEnd(const std::vector<std::string>& args, const fs::path& writerDir) {
    return ExitCode(Spawn(args, writerDir));
}

// Owns one spawned daemon for a scope. Stop sends SIGTERM and reaps the process. The destructor
// does the same when a test did not call Stop, so a failed assertion leaves no daemon running.
// pid_ is -1 after Stop, or when fork failed, and then the destructor signals nothing.
class Daemon {
  public:
    Daemon(const std::vector<std::string>& args, const fs::path& writerDir)
        : pid_(Spawn(args, writerDir)) {}
    ~Daemon() {
        if (pid_ > 0) Stop();
    }
    // The exit code after SIGTERM.
    int Stop() {
        ::kill(pid_, SIGTERM);
        int code = ExitCode(pid_);
        pid_ = -1;
        return code;
    }

  private:
    pid_t pid_ = -1;
};

// Waits (bounded) for the daemon to put its socket up.
bool WaitForFile(const fs::path& path) {
    // Checks every 20 ms for at most 500 rounds, about 10 s, then reports whether the file
    // appeared.
    for (int i = 0; i < 500 && !fs::exists(path); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return fs::exists(path);
}

// Connects a Unix stream socket to the given path. A failed connect only shows through
// connected(), because the constructor reports nothing else. Every read waits at most 5 s
// (SO_RCVTIMEO), so a daemon that never answers ends Exchange instead of hanging the test.
class Client {
  public:
    explicit Client(const fs::path& socket) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The zeroed address, together with copying at most sizeof sun_path minus one bytes, keeps
        // the path null-terminated. A longer path is cut off.
        std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        timeval timeout{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    // Closes fd_ whether or not connect succeeded.
    ~Client() { ::close(fd_); }
    bool connected() const { return connected_; }
    // An empty answer when the daemon ended the connection, whether before the request went out
    // (a refused second client may be closed before it sends) or after.
    Bytes Exchange(const Bytes& request, size_t answerSize) {
        // MSG_NOSIGNAL makes a send to a peer that has already closed fail with an error, rather
        // than raise a SIGPIPE that would end the test process.
        if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
            return {};
        Bytes answer(answerSize);
        size_t got = 0;
        // Reads until answerSize bytes have come. recv returning 0 (peer closed) or -1 (error or
        // the 5 s time-out) stops the loop early. The answer is then cut to what arrived, so a
        // short answer shows up as a smaller size.
        while (got < answerSize) {
            ssize_t n = ::recv(fd_, answer.data() + got, answerSize - got, 0);
            if (n <= 0) break;
            got += size_t(n);
        }
        answer.resize(got);
        return answer;
    }

  private:
    int fd_ = -1;
    bool connected_ = false;
};

// Each test here fails at once, with a hint, when the daemon binary is not found.
class DaemonContract : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(DaemonBinary()))
            << DaemonBinary() << " missing: build writer-sim, or name its directory in QEL_BIN_DIR";
    }
};

// Returns only the file's first line, without its newline. It returns an empty string when the
// file cannot be opened.
std::string FileText(const fs::path& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

TEST_F(DaemonContract, ServesClientsInTurnAndCleansUpOnSigterm) {
    simtest::TempDir dir;
    Daemon daemon({DaemonBinary().string(), "--name", "bench1", "--variant", "single", "--serial",
                   "SN42", "--build-number", "300"},
                  dir.path());
    ASSERT_TRUE(WaitForFile(dir.path() / "bench1.sock")) << "daemon did not start";
    EXPECT_EQ(FileText(dir.path() / "bench1.desc"), "Application Dovelin-01");
    EXPECT_EQ(FileText(dir.path() / "bench1.serial"), "SN42");
    // Two rounds in a row check that the daemon takes a new client after the previous one has
    // closed its connection.
    for (int round = 0; round < 2; ++round) {
        Client client(dir.path() / "bench1.sock");
        ASSERT_TRUE(client.connected()) << "round " << round;
        // The build-number answer is 7 bytes: head, two length bytes, a two-byte payload and two
        // CRC bytes. The payload is big-endian, so build number 300 = 0x012C appears as answer[3]
        // = 0x01 and answer[4] = 0x2C.
        auto answer = client.Exchange(simtest::Req(CMD_BUILD_NO), 7);
        ASSERT_EQ(answer.size(), 7u) << "round " << round;
        EXPECT_EQ(answer[3], 0x01);
        EXPECT_EQ(answer[4], 0x2C);
    }
    // Stop returns 0 only when the daemon caught SIGTERM and exited on its own. All three of its
    // files must be gone afterwards.
    EXPECT_EQ(daemon.Stop(), 0);
    EXPECT_FALSE(fs::exists(dir.path() / "bench1.sock"));
    EXPECT_FALSE(fs::exists(dir.path() / "bench1.desc"));
    EXPECT_FALSE(fs::exists(dir.path() / "bench1.serial"));
}

TEST_F(DaemonContract, ServesASeededStateAndRefusesASecondWriterOfTheSameName) {
    simtest::TempDir dir;
    auto setting = simtest::MakeSetting({});
    std::ofstream(dir.path() / "a.set", std::ios::binary)
        .write(reinterpret_cast<const char*>(setting.data()), std::streamsize(setting.size()));
    std::ofstream(dir.path() / "app.hex") << ":0400000001020304F2\n:00000001FF\n";
    auto state = dir.path() / "state";
    // The seed subcommand runs to completion first. The state directory it writes is then read by
    // the daemon started below with --state.
    EXPECT_EQ(RunToEnd({DaemonBinary().string(), "seed", "--state", state.string(), "--set", "2",
                        (dir.path() / "a.set").string(), "--default", "2", "--image", "2",
                        (dir.path() / "app.hex").string()},
                       dir.path()),
              0);
    // Passing the HEX file where the setting file belongs must make seed fail.
    EXPECT_NE(RunToEnd({DaemonBinary().string(), "seed", "--state", state.string(), "--set", "2",
                        (dir.path() / "app.hex").string()},
                       dir.path()),
              0)
        << "a HEX file is no setting file";

    Daemon daemon({DaemonBinary().string(), "--name", "w", "--state", state.string()}, dir.path());
    ASSERT_TRUE(WaitForFile(dir.path() / "w.sock"));
    // A second daemon with the same name in the same directory must exit with an error.
    EXPECT_NE(RunToEnd({DaemonBinary().string(), "--name", "w"}, dir.path()), 0);
    EXPECT_TRUE(fs::exists(dir.path() / "w.sock")) << "the running writer keeps its socket";

    Client client(dir.path() / "w.sock");
    ASSERT_TRUE(client.connected());
    // Answer sizes follow the frame layout. 6 bytes carry a one-byte payload, 517 bytes a 512-byte
    // payload, and 62 bytes a 57-byte payload. Index 3 is the first payload byte, so info[3 + 2]
    // is payload byte 2.
    EXPECT_EQ(client.Exchange(simtest::Req(CMD_START), 6).at(3), 1);
    EXPECT_EQ(client.Exchange(simtest::Req(CMD_NEXT), 517).size(), 517u);
    auto info = client.Exchange(simtest::Req(CMD_NEXT), 62);
    ASSERT_EQ(info.size(), 62u);
    EXPECT_EQ(info[3 + 2], 2) << "default slot from the seeded state";
    EXPECT_EQ(daemon.Stop(), 0);
}

// A socket file whose daemon died: bound once, then abandoned without removing it.
void LeaveStaleSocket(const fs::path& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // bind creates the socket file. Closing without unlinking leaves a path that refuses
    // connections, and the daemon has to clear that path before it can bind its own socket there.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

TEST_F(DaemonContract, ReplacesStaleFilesOfItsNameAndRefusesASecondClientAtOnce) {
    simtest::TempDir dir;
    LeaveStaleSocket(dir.path() / "w.sock");
    std::ofstream(dir.path() / "w.desc") << "Application Dovelin-01\n";
    std::ofstream(dir.path() / "w.serial") << "OLD\n";

    Daemon daemon({DaemonBinary().string(), "--name", "w", "--serial", "NEW"}, dir.path());
    // The serial file changing from OLD to NEW shows that the daemon has rewritten its files. The
    // description is replaced too, with the text this daemon writes when started without
    // --variant.
    for (int i = 0; i < 500 && FileText(dir.path() / "w.serial") != "NEW"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(FileText(dir.path() / "w.serial"), "NEW");
    EXPECT_EQ(FileText(dir.path() / "w.desc"), "Application Kestrin-01");
    // The files are written before the socket is bound: wait until it accepts.
    std::optional<Client> connection;
    // Each try builds a fresh Client, and emplace closes the previous descriptor. A connect to the
    // stale path fails until the daemon has bound it again.
    for (int i = 0; i < 500; ++i) {
        connection.emplace(dir.path() / "w.sock");
        if (connection->connected()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Client& first = *connection;
    ASSERT_TRUE(first.connected()) << "the daemon did not take over the stale socket";
    ASSERT_EQ(first.Exchange(simtest::Req(CMD_BUILD_NO), 7).size(), 7u);

    // The second client's connection ends at once, long before its 5 s read time-out.
    Client second(dir.path() / "w.sock");
    // connect still succeeds for the refused client. The refusal only shows as the connection
    // being closed, and Exchange then returns empty.
    ASSERT_TRUE(second.connected());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(second.Exchange(simtest::Req(CMD_BUILD_NO), 7).empty());
    // Finishing under 3 s rules out the 5 s receive time-out as the cause of the empty answer.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    EXPECT_EQ(first.Exchange(simtest::Req(CMD_BUILD_NO), 7).size(), 7u)
        << "the first client keeps the writer";
    EXPECT_EQ(daemon.Stop(), 0);
}

TEST_F(DaemonContract, BadOptionsEndWithAnError) {
    simtest::TempDir dir;
    // A --target-fault text that ParseTargetFault refuses, and a zero --speed, must each exit with
    // code 1.
    EXPECT_EQ(RunToEnd({DaemonBinary().string(), "--target-fault", "9:43"}, dir.path()), 1);
    EXPECT_EQ(RunToEnd({DaemonBinary().string(), "--speed", "0"}, dir.path()), 1);
    // Mistakes the option parser finds end the same way, not with the parser's own numbers.
    EXPECT_EQ(RunToEnd({DaemonBinary().string(), "--bogus"}, dir.path()), 1);
    // --variant without its value, and seed without any arguments, also count as option mistakes.
    EXPECT_EQ(RunToEnd({DaemonBinary().string(), "--variant"}, dir.path()), 1);
    EXPECT_EQ(RunToEnd({DaemonBinary().string(), "seed"}, dir.path()), 1);
    // No failed run may leave a file in QEL_WRITER_DIR.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
