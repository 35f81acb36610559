/*
 * Starts the programs under test with posix_spawn, binding their standard input, output and error
 * to files, and reads back what they printed once they end. RunProcess blocks until the child
 * exits. RunAndSignal polls the captured output for a marker and then sends a signal. Daemon keeps
 * the pid of a long-running program until Stop or Kill reaps it. RunProcess and RunAndSignal both
 * capture into run.out and run.err in the scratch directory, so two runs must not share one
 * scratch directory at the same time.
 */
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

// The pointers point into the strings of `texts`, so `texts` must outlive them and must not grow.
// The trailing null ends the list, as posix_spawn expects for both argv and envp.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void AddStandardFile(posix_spawn_file_actions_t& actions, int fd, const std::string& path,
                     int flags) {
    // kClosed closes the descriptor in the child. Any other path is opened there with `flags`, and
    // a newly created file gets mode 0644 less the umask.
    if (path == StandardFiles::kClosed)
        posix_spawn_file_actions_addclose(&actions, fd);
    else
        posix_spawn_file_actions_addopen(&actions, fd, path.c_str(), flags, 0644);
}

// argv and env are taken by value so the strings that Pointers refers to stay alive until
// posix_spawn returns. args[0] is used as the path itself, with no PATH search. Returns -1 when
// the spawn fails.
pid_t Spawn(std::vector<std::string> argv, std::vector<std::string> env, const std::string& out,
            const std::string& err, const StandardFiles& files = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int writing = O_WRONLY | O_CREAT | O_TRUNC;
    // Empty fields of `files` fall back to /dev/null for input and to the capture files `out` and
    // `err` for output. O_TRUNC empties any capture left by an earlier run.
    AddStandardFile(actions, STDIN_FILENO, files.in.empty() ? "/dev/null" : files.in, O_RDONLY);
    AddStandardFile(actions, STDOUT_FILENO, files.out.empty() ? out : files.out, writing);
    AddStandardFile(actions, STDERR_FILENO, files.err.empty() ? err : files.err, writing);
    auto args = Pointers(argv);
    auto vars = Pointers(env);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), vars.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace

std::vector<std::string> Environment(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (!changes.count(name)) env.push_back(text);
    }
    for (const auto& [name, value] : changes)
        if (!value.empty()) env.push_back(name + "=" + value);
    return env;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& scratch, const StandardFiles& files) {
    const std::string out = scratch + "/run.out";
    const std::string err = scratch + "/run.err";
    ProcessResult result;
    std::remove(out.c_str());
    std::remove(err.c_str());
    const pid_t pid = Spawn(argv, env, out, err, files);
    if (pid < 0) return result;
    int status = 0;
    // waitpid is retried until it succeeds, for example after EINTR. exitCode stays -1 when the
    // child ended by a signal, because WIFEXITED is then false.
    while (waitpid(pid, &status, 0) < 0) {
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.out = Slurp(out);
    result.err = Slurp(err);
    return result;
}

ProcessResult RunAndSignal(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env, const std::string& scratch,
                           int signal, const std::string& marker, int patienceMs) {
    const std::string out = scratch + "/run.out";
    const std::string err = scratch + "/run.err";
    ProcessResult result;
    const pid_t pid = Spawn(argv, env, out, err);
    if (pid < 0) return result;
    int status = 0;
    bool ended = false;
    // The loop stops when the child ends on its own, when the marker appears in its output, or
    // after about patienceMs in 10 ms steps. With the default of 20000 that is at most 2000 polls.
    for (int waited = 0; waited < patienceMs; waited += 10) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        if (Slurp(out).find(marker) != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Only a child that is still running gets the signal. One that already ended keeps the status
    // that WNOHANG reaped.
    if (!ended) {
        kill(pid, signal);
        while (waitpid(pid, &status, 0) < 0) {
        }
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.out = Slurp(out);
    result.err = Slurp(err);
    return result;
}

bool Daemon::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::string& logFile) {
    pid_ = Spawn(argv, env, logFile, logFile + ".err");
    return pid_ > 0;
}

void Daemon::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // 300 polls of 10 ms give the daemon about three seconds to end after SIGTERM before SIGKILL.
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

void Daemon::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

}  // namespace e2e
