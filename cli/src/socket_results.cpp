/*
 * Turns the socket states of a session block into one report per chosen socket after a device
 * command, and passes a running command's per-socket percentages on. Each socket is judged in a
 * fixed order: error first, then unfinished, then OK. An OK socket gets the extra the input asks
 * for, and that extra can turn it NG. ProgressFollower remembers the last percentage it sent per
 * socket and sends only changes.
 */
#include "socket_results.h"

#include <cstring>

#include "code_texts.h"
#include "commands/hex_text.h"
#include "layer.h"
#include "ui_texts.h"

namespace qelcli {
namespace {

// Offsets into the setting image: the byte that picks the signature lengths, and the start of the
// bytes that the read signature is compared with.
constexpr size_t kSignatureKind = 82;
constexpr size_t kDeviceIdentification = 160;
constexpr uint8_t kAck = 1;

void AddExtra(const SessionBlock& block, const SocketState& state, const ResultInput& input,
              SocketReport& report) {
    // Runs only for sockets already marked OK; a failed check sets ok back to false and gives the
    // text that explains it.
    switch (input.extra) {
        case ResultExtra::kChecksum: {
            uint8_t held[2];
            std::memcpy(held, &state.DeviceChecksum, sizeof held);
            report.checksum = HexBytes(held);
            break;
        }
        case ResultExtra::kSignature: {
            // Shown and compared lengths can differ: kind 1 shows 17 bytes but compares 16, kind 3
            // shows and compares 27, and a kind other than 1, 2 or 3 shows 17 and compares 10.
            const size_t reported = ReportedSignatureLength(block.SettingImage);
            const size_t compared = ComparedSignatureLength(block.SettingImage);
            report.signature = HexBytes(std::span(state.SignatureBytes, reported));
            report.signatureMatch =
                std::memcmp(state.SignatureBytes, block.SettingImage + kDeviceIdentification,
                            compared) == 0;
            if (!*report.signatureMatch) {
                report.ok = false;
                report.text = Say(Text::kSignatureMismatch, input.language);
            }
            break;
        }
        case ResultExtra::kSecurity:
            report.security = state.SecurityDone == kAck;
            if (!*report.security) {
                report.ok = false;
                report.text = Say(Text::kSecurityNotSet, input.language);
            }
            break;
        case ResultExtra::kNone:
            break;
    }
}

}  // namespace

size_t ReportedSignatureLength(const uint8_t* settingImage) {
    return settingImage[kSignatureKind] == 3 ? 27 : 17;
}

size_t ComparedSignatureLength(const uint8_t* settingImage) {
    switch (settingImage[kSignatureKind]) {
        case 1:
            return 16;
        case 2:
            return 17;
        case 3:
            return 27;
        default:
            return 10;
    }
}

// Keeps the highest Active index below min(sockets, QelSOCKETS); empty when none is Active.
std::optional<unsigned> LastActiveSocket(const SessionBlock& block, unsigned sockets) {
    std::optional<unsigned> last;
    for (unsigned i = 0; i < sockets && i < QelSOCKETS; ++i)
        if (block.Sockets[i].Active) last = i;
    return last;
}

std::vector<SocketReport> SocketResults(const SessionBlock& block, const ResultInput& input) {
    std::vector<SocketReport> reports;
    for (unsigned i = 0; i < input.variant->sockets && i < QelSOCKETS; ++i) {
        if (!input.chosen.test(i)) continue;
        const SocketState& state = block.Sockets[i];
        SocketReport report;
        // Reports count sockets from 1; the chosen set and the block count them from 0.
        report.socket = i + 1;
        // An error wins over Done: such a socket is NG with its code even if it finished.
        if (state.SocketError != 0) {
            report.code = state.SocketError;
            report.text = Trimmed(TargetStatusText(state.SocketError, input.language));
        } else if (!state.Active || !state.Done) {
            report.text = Say(Text::kSocketNotDone, input.language);
        } else {
            report.ok = true;
            AddExtra(block, state, input, report);
        }
        if (input.serial)
            report.serial = SerialText(SocketSerial(*input.serial, i), input.serial->size);
        reports.push_back(std::move(report));
    }
    return reports;
}

void ProgressFollower::OnPollRecord(const SessionBlock& block, uint32_t recordPercent) {
    for (unsigned i = 0; i < variant_.sockets && i < QelSOCKETS; ++i) {
        if (!chosen_.test(i)) continue;
        const SocketState& state = block.Sockets[i];
        // The single writer's poll reports its one socket in the record itself.
        uint32_t percent = variant_.gang ? state.SocketPercent : recordPercent;
        if (state.Done || state.SocketError != 0) percent = 100;
        if (percent > 100) percent = 100;
        // last_ starts at -1, so the first poll reports every chosen socket; polls of 40, 40, 55
        // then send 40 and 55 once each.
        if (last_[i] == int(percent)) continue;
        last_[i] = int(percent);
        reporter_.Progress(command_, i + 1, percent);
    }
}

}  // namespace qelcli
