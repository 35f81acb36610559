// Runs the writer-sim daemon as a child process in a private writer directory.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

class SimDaemon {
  public:
    // A fresh writer directory and state directory; QEL_WRITER_DIR points at the former.
    SimDaemon();
    ~SimDaemon();  // stops the daemon and removes the directories

    // Seeds the state directory of writer `name` (writer-sim seed ARGS...); true on success.
    bool Seed(const std::vector<std::string>& args, const std::string& name = "w1");
    // Starts `writer-sim --state STATE --name NAME ARGS...` and waits for its socket. Several
    // writers of different names may run at once, each on its own state directory.
    bool Start(const std::vector<std::string>& args, const std::string& name = "w1");
    void Stop();  // stops every writer started

    // The state directory of writer "w1"; StateOf(name) of any other.
    const std::filesystem::path& state() const { return state_; }
    std::filesystem::path StateOf(const std::string& name) const;
    const std::filesystem::path& dir() const { return dir_; }

  private:
    std::filesystem::path root_, dir_, state_;
    std::vector<pid_t> pids_;
};

std::string SamplePath(const std::string& name);
