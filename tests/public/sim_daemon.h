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

    // Seeds the state directory (writer-sim seed ARGS...); true on success.
    bool Seed(const std::vector<std::string>& args);
    // Starts `writer-sim ARGS... --state STATE --name NAME` and waits for its socket.
    bool Start(const std::vector<std::string>& args);
    void Stop();

    const std::filesystem::path& state() const { return state_; }
    const std::filesystem::path& dir() const { return dir_; }

  private:
    std::filesystem::path root_, dir_, state_;
    pid_t pid_ = -1;
};

std::string SamplePath(const std::string& name);
