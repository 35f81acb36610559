/*
 * Turns the session's per-socket states into result records and progress updates. SocketResults
 * walks the chosen sockets below both the requested count and QelSOCKETS. It sorts each socket
 * into a target-status error, not done, or OK, and only for OK sockets does AddExtra attach
 * checksum, signature or security data, which may lower the verdict. Both signature lengths come
 * from the setting image's signature-kind byte. SocketProgress keeps the last percentage sent for
 * each socket, so OnPollRecord returns only changes.
 */
#include "socket_results.h"

#include <cstring>

#include "setup/setting_layout.h"

namespace qel::commands {
namespace {

namespace set = qel::setup::set;

constexpr uint8_t kAck = 1;

struct ExtraRow {
    RequestKind kind;
    ResultExtra extra;
};
// Request kinds absent from this table report no extra; ExtraOf scans it in order.
constexpr ExtraRow kExtras[] = {
    {RequestKind::kDeviceChecksum, ResultExtra::kChecksum},
    {RequestKind::kSignature, ResultExtra::kSignature},
    {RequestKind::kSecurity, ResultExtra::kSecurity},
};

struct SignatureLengthRow {
    uint8_t kind;
    size_t compared;
};
// Maps a signature kind to the bytes compared: kind 2 compares 17 bytes, while kind 0 or 9 falls
// back to 10.
constexpr SignatureLengthRow kComparedLengths[] = {{1, 16}, {2, 17}, {3, 27}};
constexpr size_t kDefaultComparedLength = 10;

void AddExtra(const SessionBlock& session, const SocketState& state, ResultExtra extra,
              SocketResult& result) {
    using Verdict = SocketResult::Verdict;
    switch (extra) {
        case ResultExtra::kChecksum: {
            std::array<uint8_t, 2> held;
            // Copies the first two bytes of DeviceChecksum's storage as they lie in memory, with
            // no byte-order conversion.
            std::memcpy(held.data(), &state.DeviceChecksum, held.size());
            result.checksum = held;
            break;
        }
        case ResultExtra::kSignature: {
            // The two lengths can differ: kind 1 reports 17 bytes but compares only the first 16
            // with the device identification in the setting image.
            const size_t reported = ReportedSignatureLength(session.SettingImage);
            const size_t compared = ComparedSignatureLength(session.SettingImage);
            result.signature =
                std::vector<uint8_t>(state.SignatureBytes, state.SignatureBytes + reported);
            result.signatureMatch =
                std::memcmp(state.SignatureBytes, session.SettingImage + set::kDeviceIdentification,
                            compared) == 0;
            // A mismatch replaces the kOk set by the caller; the signature bytes are still
            // returned.
            if (!*result.signatureMatch) result.verdict = Verdict::kSignatureMismatch;
            break;
        }
        case ResultExtra::kSecurity:
            // Only the exact acknowledge value 1 counts; any other value marks the socket
            // kSecurityNotSet.
            result.security = state.SecurityDone == kAck;
            if (!*result.security) result.verdict = Verdict::kSecurityNotSet;
            break;
        case ResultExtra::kNone:
            break;
    }
}

}  // namespace

ResultExtra ExtraOf(RequestKind kind) {
    for (const ExtraRow& row : kExtras)
        if (row.kind == kind) return row.extra;
    return ResultExtra::kNone;
}

size_t ReportedSignatureLength(const uint8_t* settingImage) {
    // Any kind other than 3 reports 17 bytes, including kinds the compared-length table does not
    // list.
    return settingImage[set::kSignatureKind] == 3 ? 27 : 17;
}

size_t ComparedSignatureLength(const uint8_t* settingImage) {
    for (const SignatureLengthRow& row : kComparedLengths)
        if (row.kind == settingImage[set::kSignatureKind]) return row.compared;
    return kDefaultComparedLength;
}

std::optional<unsigned> LastActiveSocket(const SessionBlock& session, unsigned sockets) {
    std::optional<unsigned> last;
    // The QelSOCKETS bound keeps a larger requested count from reading past Sockets; nullopt when
    // no socket in range is Active.
    for (unsigned i = 0; i < sockets && i < QelSOCKETS; ++i)
        if (session.Sockets[i].Active) last = i;
    return last;
}

std::vector<SocketResult> SocketResults(const SessionBlock& session, const ResultRequest& request) {
    using Verdict = SocketResult::Verdict;
    std::vector<SocketResult> results;
    for (unsigned i = 0; i < request.sockets && i < QelSOCKETS; ++i) {
        if (!request.chosen.test(i)) continue;
        const SocketState& state = session.Sockets[i];
        SocketResult result;
        result.socket = i + 1;
        // A socket error wins over Active and Done, so a failed socket never reaches the extras.
        if (state.SocketError != 0) {
            result.verdict = Verdict::kTargetStatus;
            result.code = state.SocketError;
        } else if (!state.Active || !state.Done) {
            result.verdict = Verdict::kNotDone;
        } else {
            result.verdict = Verdict::kOk;
            AddExtra(session, state, request.extra, result);
        }
        // The serial is reported for every chosen socket, whatever its verdict.
        if (request.serial) result.serial = SocketSerial(*request.serial, i);
        results.push_back(std::move(result));
    }
    return results;
}

std::vector<std::pair<unsigned, uint32_t>> SocketProgress::OnPollRecord(const SessionBlock& session,
                                                                        uint32_t recordPercent) {
    std::vector<std::pair<unsigned, uint32_t>> changed;
    for (unsigned i = 0; i < sockets_ && i < QelSOCKETS; ++i) {
        if (!chosen_.test(i)) continue;
        const SocketState& state = session.Sockets[i];
        // The single writer's poll reports its one socket in the record itself.
        uint32_t percent = gang_ ? state.SocketPercent : recordPercent;
        if (state.Done || state.SocketError != 0) percent = 100;
        if (percent > 100) percent = 100;
        // last_ starts at -1, so the first poll reports every chosen socket and later polls only
        // the ones that changed.
        if (last_[i] == int(percent)) continue;
        last_[i] = int(percent);
        changed.emplace_back(i + 1, percent);
    }
    return changed;
}

}  // namespace qel::commands
