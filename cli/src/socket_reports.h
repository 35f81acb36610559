// The front-end layer's per-socket results and progress, worded for the reporters.
#pragma once

#include <string>
#include <vector>

#include "commands/socket_results.h"
#include "language.h"
#include "reporter.h"

namespace qelcli {

// `serialSize`: bytes of the serial numbers, for their text (when the results carry them).
std::vector<SocketReport> SocketReports(const std::vector<qel::commands::SocketResult>& results,
                                        Language language, uint8_t serialSize);

// Reports each chosen socket's percentage once per change while a device command runs.
class ProgressFollower {
  public:
    ProgressFollower(Reporter& reporter, std::string command, bool gang, unsigned sockets,
                     qel::commands::SocketSet chosen)
        : reporter_(reporter), command_(std::move(command)), progress_(gang, sockets, chosen) {}

    void OnPollRecord(const SessionBlock& block, uint32_t recordPercent);

  private:
    Reporter& reporter_;
    std::string command_;
    qel::commands::SocketProgress progress_;
};

}  // namespace qelcli
