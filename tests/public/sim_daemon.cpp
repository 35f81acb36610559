/*
 * Starts writer-sim daemons as child processes in a fresh /tmp directory that QEL_WRITER_DIR
 * points at. Each writer is seeded and run on its own state directory. Start spawns a writer and
 * polls for its socket and description files. Stop sends SIGTERM to every daemon started and reaps
 * it, and the destructor then removes the whole directory tree.
 */
#include "sim_daemon.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string Binary() {
    const char* dir = std::getenv("QEL_BIN_DIR");
    return std::string(dir ? dir : "build/bin") + "/writer-sim";
}

// The child builds an argv over the strings the parent passed, then execs args[0]. It exits with
// 127 if exec fails, so Seed reports failure.
pid_t Spawn(const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

}  // namespace

std::string SamplePath(const std::string& name) {
    const char* dir = std::getenv("QEL_SAMPLES_DIR");
    return std::string(dir ? dir : "samples") + "/" + name;
}

SimDaemon::SimDaemon() {
    char pattern[] = "/tmp/qel-public-XXXXXX";
    // mkdtemp fills in the X characters of the pattern in place, giving each SimDaemon its own
    // directory.
    root_ = mkdtemp(pattern);
    dir_ = root_ / "writers";
    state_ = root_ / "state";
    fs::create_directories(dir_);
    // Set in this process, so library sessions opened later in the test look for writers in this
    // directory.
    setenv("QEL_WRITER_DIR", dir_.c_str(), 1);
}

SimDaemon::~SimDaemon() {
    Stop();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

fs::path SimDaemon::StateOf(const std::string& name) const {
    // Writer w1 keeps the plain state directory. Any other name gets state-NAME next to it.
    return name == "w1" ? state_ : root_ / ("state-" + name);
}

bool SimDaemon::Seed(const std::vector<std::string>& args, const std::string& name) {
    std::vector<std::string> all = {Binary(), "seed", "--state", StateOf(name).string()};
    all.insert(all.end(), args.begin(), args.end());
    int status = 0;
    waitpid(Spawn(all), &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool SimDaemon::Start(const std::vector<std::string>& args, const std::string& name) {
    std::vector<std::string> all = {Binary(), "--state", StateOf(name).string(), "--name", name};
    all.insert(all.end(), args.begin(), args.end());
    pids_.push_back(Spawn(all));
    // Polls 200 times at 25 ms, giving the daemon about 5 s to create both its socket and its
    // description file.
    for (int i = 0; i < 200; ++i) {
        if (fs::exists(dir_ / (name + ".sock")) && fs::exists(dir_ / (name + ".desc"))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

void SimDaemon::Stop() {
    for (pid_t pid : pids_) {
        // SIGTERM, then a blocking wait, so each daemon has exited before the directories are
        // removed.
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    pids_.clear();
}
