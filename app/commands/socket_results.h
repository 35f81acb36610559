// Per-socket results of a finished device command, read from the session's socket states, and
// the per-socket progress of a running one. Data only: front ends word and show them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "devctl/qel.h"
#include "request_table.h"
#include "serial_numbers.h"
#include "socket_set.h"

namespace qel::commands {

// What a finished command reports besides OK / NG.
enum class ResultExtra { kNone, kChecksum, kSignature, kSecurity };
ResultExtra ExtraOf(RequestKind kind);

struct SocketResult {
    enum class Verdict {
        kOk,
        kTargetStatus,       // the socket reported target status `code`
        kNotDone,            // the socket did not take part or did not finish
        kSignatureMismatch,  // signature read, but not the set-up device's
        kSecurityNotSet,     // the security flag was not acknowledged
    };
    unsigned socket = 0;  // 1-based
    Verdict verdict = Verdict::kNotDone;
    uint32_t code = 0;
    std::optional<std::array<uint8_t, 2>> checksum;  // bytes in the order held
    std::optional<std::vector<uint8_t>> signature;   // as many bytes as the writer reports
    std::optional<bool> signatureMatch;
    std::optional<bool> security;
    std::optional<uint64_t> serial;  // the value this socket was given

    bool ok() const { return verdict == Verdict::kOk; }
};

struct ResultRequest {
    bool gang = true;
    unsigned sockets = 8;  // sockets of the writer
    SocketSet chosen;      // sockets reported, in order
    ResultExtra extra = ResultExtra::kNone;
    std::optional<SerialPlan> serial;
};

std::vector<SocketResult> SocketResults(const SessionBlock& session, const ResultRequest& request);

// Bytes of the signature the writer reports: 27 when byte 82 of the setting image is 3, else 17.
size_t ReportedSignatureLength(const uint8_t* settingImage);
// Bytes compared with the device record: 16, 17 or 27 for signature kinds 1, 2, 3, else 10.
size_t ComparedSignatureLength(const uint8_t* settingImage);

// The last socket that took part (Active), 0-based.
std::optional<unsigned> LastActiveSocket(const SessionBlock& session, unsigned sockets);

// Follows a running device command: each chosen socket's percentage, once per change.
class SocketProgress {
  public:
    SocketProgress(bool gang, unsigned sockets, SocketSet chosen)
        : gang_(gang), sockets_(sockets), chosen_(chosen) {}

    // After a poll record (`recordPercent` its Val): (socket 1-based, percent) of every socket
    // whose percentage changed. A finished or failed socket counts as 100.
    std::vector<std::pair<unsigned, uint32_t>> OnPollRecord(const SessionBlock& session,
                                                            uint32_t recordPercent);

  private:
    bool gang_;
    unsigned sockets_;
    SocketSet chosen_;
    std::array<int, 8> last_{-1, -1, -1, -1, -1, -1, -1, -1};
};

}  // namespace qel::commands
