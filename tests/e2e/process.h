// Running the programs under test: a command that is waited for, and a daemon that runs until
// it is stopped.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace e2e {

struct ProcessResult {
    int exitCode = -1;  // -1 when it ended by a signal
    std::string out;
    std::string err;
};

// Where a program's standard descriptors go. Empty: input from /dev/null, output and error
// captured; kClosed: the descriptor is closed; otherwise the file of that path.
struct StandardFiles {
    static constexpr const char* kClosed = "<closed>";
    std::string in, out, err;
};

// The environment of this process with `changes` applied (an empty value removes a variable).
std::vector<std::string> Environment(const std::map<std::string, std::string>& changes);

// Runs `argv` with `env`, its standard output and error captured through files in `scratch`.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& scratch, const StandardFiles& files = {});

// Like RunProcess, but sends `signal` once the standard output holds `marker` (or after
// `patience` when it never does).
ProcessResult RunAndSignal(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env, const std::string& scratch,
                           int signal, const std::string& marker, int patienceMs = 20000);

class Daemon {
  public:
    Daemon() = default;
    ~Daemon() { Stop(); }
    Daemon(const Daemon&) = delete;
    Daemon& operator=(const Daemon&) = delete;

    // Starts `argv`; output goes to `logFile`. False when it cannot be started.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::string& logFile);
    // SIGTERM, then SIGKILL when it has not ended after a few seconds.
    void Stop();
    // SIGKILL: it ends without cleaning up, as a crashed program does.
    void Kill();
    bool Running() const { return pid_ > 0; }

  private:
    pid_t pid_ = -1;
};

}  // namespace e2e
