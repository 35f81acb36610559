/*
 * Turns the front-end layer's per-socket results into reports in the operator's language, and
 * relays per-socket progress to the reporter while a device command runs.
 */
#include "socket_reports.h"

#include "code_texts.h"
#include "commands/hex_text.h"
#include "ui_texts.h"

namespace qelcli {

using qel::commands::SocketResult;

std::vector<SocketReport> SocketReports(const std::vector<SocketResult>& results, Language language,
                                        uint8_t serialSize) {
    using Verdict = SocketResult::Verdict;
    std::vector<SocketReport> reports;
    for (const SocketResult& result : results) {
        SocketReport report;
        report.socket = result.socket;
        report.ok = result.ok();
        // Only a target status keeps its code, together with its trimmed text; the other failure
        // verdicts get a fixed text, and kOk leaves the text empty.
        switch (result.verdict) {
            case Verdict::kTargetStatus:
                report.code = result.code;
                report.text = Trimmed(TargetStatusText(result.code, language));
                break;
            case Verdict::kNotDone:
                report.text = Say(Text::kSocketNotDone, language);
                break;
            case Verdict::kSignatureMismatch:
                report.text = Say(Text::kSignatureMismatch, language);
                break;
            case Verdict::kSecurityNotSet:
                report.text = Say(Text::kSecurityNotSet, language);
                break;
            case Verdict::kOk:
                break;
        }
        // Optional values are copied only when present: checksum and signature as hex text, and
        // the serial at serialSize bytes.
        if (result.checksum) report.checksum = qel::commands::HexBytes(*result.checksum);
        if (result.signature) report.signature = qel::commands::HexBytes(*result.signature);
        report.signatureMatch = result.signatureMatch;
        report.security = result.security;
        if (result.serial) report.serial = qel::commands::SerialText(*result.serial, serialSize);
        reports.push_back(std::move(report));
    }
    return reports;
}

void ProgressFollower::OnPollRecord(const SessionBlock& block, uint32_t recordPercent) {
    // Passes on every socket and percentage that the progress tracker returns for this poll
    // record, under the command's name.
    for (const auto& [socket, percent] : progress_.OnPollRecord(block, recordPercent))
        reporter_.Progress(command_, socket, percent);
}

}  // namespace qelcli
