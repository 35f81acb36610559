// Per-socket results of a finished device command, read from the session's socket states, and
// the progress of a running one.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "cli_variant.h"
#include "commands/serial_numbers.h"
#include "devctl/qel.h"
#include "language.h"
#include "layer.h"
#include "reporter.h"
#include "socket_list.h"

namespace qelcli {

// What the finished command reports besides OK / NG.
enum class ResultExtra { kNone, kChecksum, kSignature, kSecurity };

struct ResultInput {
    const CliVariant* variant = nullptr;
    Language language = Language::kEnglish;
    SocketSet chosen;
    ResultExtra extra = ResultExtra::kNone;
    std::optional<SerialPlan> serial;
};

std::vector<SocketReport> SocketResults(const SessionBlock& block, const ResultInput& input);

// Bytes of the signature the writer reports: 27 when byte 82 of the setting image is 3, else 17.
size_t ReportedSignatureLength(const uint8_t* settingImage);
// Bytes compared with the device record: 16, 17 or 27 for signature kinds 1, 2, 3, else 10.
size_t ComparedSignatureLength(const uint8_t* settingImage);

// The last socket that took part (Active), 0-based.
std::optional<unsigned> LastActiveSocket(const SessionBlock& block, unsigned sockets);

// Follows a running device command: per-socket percentages, each reported once per change.
class ProgressFollower {
  public:
    ProgressFollower(Reporter& reporter, std::string command, const CliVariant& variant,
                     SocketSet chosen)
        : reporter_(reporter), command_(std::move(command)), variant_(variant), chosen_(chosen) {}

    void OnPollRecord(const SessionBlock& block, uint32_t recordPercent);

  private:
    Reporter& reporter_;
    std::string command_;
    const CliVariant& variant_;
    SocketSet chosen_;
    std::array<int, 8> last_{-1, -1, -1, -1, -1, -1, -1, -1};
};

}  // namespace qelcli
