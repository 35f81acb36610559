/*
 * Builds the texts of a finished checksum, signature or security request. A lookup table gives
 * each result kind its prefix and its OK and NG words, and the socket states in the session decide
 * the text. The single writer yields one traced line from socket 0. The gang writer yields one
 * cell per active socket: the lower cell for a checksum and the status cell for a verdict.
 */
#include "device_results.h"

#include <commands/hex_text.h>
#include <commands/socket_results.h>
#include <setup/setting_layout.h>

#include <array>
#include <cstring>

namespace qelshell {
namespace {

using qel::commands::ResultExtra;

constexpr int kLowerCell = 1;
constexpr int kStatusCell = 2;
constexpr uint8_t kSecuritySet = 1;

struct ExtraTexts {
    ResultExtra extra;
    const char* singlePrefix;  // the single writer's traced line before OK / NG or the digits
    const char* ok;
    const char* ng;
};

constexpr ExtraTexts kTexts[] = {
    {ResultExtra::kChecksum, "CheckSum> ", "", ""},
    {ResultExtra::kSignature, "Signature > ", "OK", "NG"},
    {ResultExtra::kSecurity, ">Security : ", "OK", "NG"},
};

// This is a linear search. Null for an extra with no row makes DeviceResultsOf return an empty
// view.
const ExtraTexts* TextsOf(ResultExtra extra) {
    for (const ExtraTexts& row : kTexts)
        if (row.extra == extra) return &row;
    return nullptr;
}

std::string ChecksumText(const SocketState& socket) {
    std::array<uint8_t, 2> held;
    // The two bytes are copied in memory order, the same way as the stored-image checksum.
    std::memcpy(held.data(), &socket.DeviceChecksum, held.size());
    return qel::commands::HexBytes(held);
}

bool SignatureMatches(const SessionBlock& session, const SocketState& socket) {
    // Only the length the setting image calls for is compared, against the identification bytes at
    // their fixed offset in that image.
    const size_t compared = qel::commands::ComparedSignatureLength(session.SettingImage);
    return std::memcmp(socket.SignatureBytes,
                       session.SettingImage + qel::setup::set::kDeviceIdentification,
                       compared) == 0;
}

// The OK / NG verdict of a signature or security result; the checksum has none.
bool Passed(const SessionBlock& session, const SocketState& socket, ResultExtra extra) {
    if (extra == ResultExtra::kSignature) return SignatureMatches(session, socket);
    // Security passes only when the flag equals exactly 1.
    return socket.SecurityDone == kSecuritySet;
}

}  // namespace

DeviceResultView DeviceResultsOf(const SessionBlock& session, qel::commands::RequestKind kind,
                                 bool gang, unsigned sockets) {
    DeviceResultView view;
    const ResultExtra extra = qel::commands::ExtraOf(kind);
    const ExtraTexts* texts = TextsOf(extra);
    if (!texts) return view;
    if (!gang) {
        const SocketState& socket = session.Sockets[0];
        view.traced.push_back(std::string(texts->singlePrefix) +
                              (extra == ResultExtra::kChecksum  ? ChecksumText(socket)
                               : Passed(session, socket, extra) ? texts->ok
                                                                : texts->ng));
        return view;
    }
    // The loop is bounded by both the window's cells and QelSOCKETS, so a larger count never reads
    // past the socket array. A socket whose Active is not 1 gets no cell.
    for (unsigned i = 0; i < sockets && i < QelSOCKETS; ++i) {
        const SocketState& socket = session.Sockets[i];
        if (socket.Active != 1) continue;
        if (extra == ResultExtra::kChecksum) {
            // A socket that failed shows no checksum.
            view.cells.push_back({int(i), kLowerCell,
                                  socket.SocketError != 0 ? std::string() : ChecksumText(socket)});
            continue;
        }
        view.cells.push_back({int(i), kStatusCell,
                              std::string(" ") + (Passed(session, socket, extra) ? "OK" : "NG")});
    }
    return view;
}

}  // namespace qelshell
