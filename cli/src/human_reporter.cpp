// The view for people: a per-socket table at the end, failures on standard error, and progress
// drawn in place on a terminal (one bar per socket) or as plain lines every 10 % otherwise.
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "printable_text.h"
#include "reporter.h"
#include "text_width.h"
#include "ui_texts.h"

namespace qelcli {
namespace {

constexpr int kBarWidth = 30;

// Clamps to 100 and rounds down: 50 % gives 15 '#' and 15 '-', 99 % gives 29 '#' and 1 '-'.
std::string Bar(uint32_t percent) {
    const int filled = int(percent > 100 ? 100 : percent) * kBarWidth / 100;
    return "[" + std::string(size_t(filled), '#') + std::string(size_t(kBarWidth - filled), '-') +
           "]";
}

// Joins the parts that are present with ", "; a failure comes first, its code shown only when
// nonzero, and the match label appears only when the signature comparison is known.
std::string Detail(const SocketReport& r, Language language) {
    const auto label = [&](Text id) { return std::string(TextOf(id, language)); };
    std::vector<std::string> parts;
    if (!r.ok) {
        const std::string code = r.code != 0 ? std::to_string(r.code) + " " : "";
        parts.push_back(code + r.text);
    }
    if (r.checksum) parts.push_back(label(Text::kLabelChecksum) + " " + *r.checksum);
    if (r.signature) {
        std::string match;
        if (r.signatureMatch)
            match =
                " (" + label(*r.signatureMatch ? Text::kLabelMatch : Text::kLabelMismatch) + ")";
        parts.push_back(label(Text::kLabelSignature) + " " + *r.signature + match);
    }
    if (r.security)
        parts.push_back(label(*r.security ? Text::kLabelSecuritySet : Text::kLabelSecurityNotSet));
    if (r.serial) parts.push_back(label(Text::kLabelSerialNumber) + " " + *r.serial);
    if (r.file) parts.push_back(*r.file);
    std::string out;
    for (const std::string& part : parts) out += (out.empty() ? "" : ", ") + part;
    return out;
}

class HumanReporter final : public Reporter {
  public:
    HumanReporter(Language language, bool terminal) : language_(language), terminal_(terminal) {}

    void Progress(std::string_view command, unsigned socket, uint32_t percent) override {
        // Values above 100 are shown as 100 in both modes.
        if (percent > 100) percent = 100;
        if (terminal_) {
            percents_[socket] = percent;
            Redraw(command);
            return;
        }
        // Plain lines: one whenever a socket passes the next tenth.
        const uint32_t decade = percent / 10;
        auto [it, fresh] = printedDecades_.try_emplace(socket, decade);
        if (!fresh && it->second >= decade) return;
        it->second = decade;
        // A report for socket 0 is printed under the command's name alone, without a socket label.
        if (socket == 0)
            std::printf("%.*s: %u %%\n", int(command.size()), command.data(), percent);
        else
            std::printf("%.*s: %s %u: %u %%\n", int(command.size()), command.data(),
                        std::string(TextOf(Text::kLabelSocket, language_)).c_str(), socket,
                        percent);
        std::fflush(stdout);
    }

    void Socket(std::string_view, const SocketReport& report) override {
        // Kept until Result, which prints them all as one table.
        sockets_.push_back(report);
    }

    void Failure(std::string_view command, const FailureReport& failure) override {
        // Erases the bars and resets the line count first; otherwise the next redraw would move up
        // over this message and overwrite it.
        ClearProgress();
        std::fprintf(stderr, "%.*s: %s\n", int(command.size()), command.data(),
                     PrintableText(failure.text).c_str());
        std::fflush(stderr);
    }

    void Note(std::string_view text) override {
        ClearProgress();
        std::fprintf(stderr, "%s\n", PrintableText(text).c_str());
        std::fflush(stderr);
    }

    void Item(std::string_view, const JsonObject&, std::string_view humanText) override {
        ClearProgress();
        std::printf("%s\n", PrintableText(humanText).c_str());
        std::fflush(stdout);
    }

    void Result(std::string_view, ExitCode, const JsonObject&, std::string_view summary) override {
        ClearProgress();
        PrintTable();
        if (!summary.empty()) std::printf("%s\n", PrintableText(summary).c_str());
        std::fflush(stdout);
    }

  private:
    void Redraw(std::string_view command) {
        // ESC[nF moves the cursor to the start of the line n lines up, the first bar drawn last
        // time; ESC[2K then blanks each line before it is rewritten.
        if (drawnLines_ > 0) std::printf("\x1b[%zuF", drawnLines_);
        drawnLines_ = 0;
        // percents_ is a map, so bars appear in socket number order, one line each.
        for (const auto& [socket, percent] : percents_) {
            std::string label = socket == 0 ? std::string(command)
                                            : std::string(TextOf(Text::kLabelSocket, language_)) +
                                                  " " + std::to_string(socket);
            std::printf("\x1b[2K%s%s %3u %%\n", PadRight(label, 14).c_str(), Bar(percent).c_str(),
                        percent);
            ++drawnLines_;
        }
        std::fflush(stdout);
    }

    void ClearProgress() {
        if (!terminal_ || drawnLines_ == 0) {
            percents_.clear();
            return;
        }
        // Moves up to the first bar and erases from there to the end of the screen; the percents
        // are forgotten too, so the next progress starts a fresh set of bars.
        std::printf("\x1b[%zuF\x1b[J", drawnLines_);
        std::fflush(stdout);
        drawnLines_ = 0;
        percents_.clear();
    }

    void PrintTable() {
        if (sockets_.empty()) return;
        const std::string socket(TextOf(Text::kLabelSocket, language_));
        const std::string result(TextOf(Text::kLabelResult, language_));
        const std::string detail(TextOf(Text::kLabelDetail, language_));
        // Several writers: a writer column first, as wide as the longest serial number.
        size_t writerWidth = 0;
        // The writer column is as wide as the longest writer serial plus two, and absent when no
        // report names a writer.
        for (const SocketReport& r : sockets_)
            if (r.writer) writerWidth = std::max(writerWidth, r.writer->size() + 2);
        const auto writerCell = [&](const std::string& text) {
            return writerWidth == 0 ? std::string() : PadRight(text, writerWidth);
        };
        std::printf("%s%s%s%s\n",
                    writerCell(std::string(TextOf(Text::kLabelWriter, language_))).c_str(),
                    PadRight(socket, 10).c_str(), PadRight(result, 8).c_str(), detail.c_str());
        for (const SocketReport& r : sockets_)
            std::printf("%s%s%s%s\n", writerCell(PrintableText(r.writer.value_or(""))).c_str(),
                        PadRight(std::to_string(r.socket), 10).c_str(),
                        PadRight(r.ok ? "OK" : "NG", 8).c_str(),
                        PrintableText(Detail(r, language_)).c_str());
        // Cleared after printing, so a later Result prints only the reports that came after.
        sockets_.clear();
    }

    Language language_;
    bool terminal_;
    std::map<unsigned, uint32_t> percents_;
    // Per socket, the last tenth printed in plain-line mode.
    std::map<unsigned, uint32_t> printedDecades_;
    // How many bar lines sit above the cursor now; 0 when none are drawn.
    size_t drawnLines_ = 0;
    std::vector<SocketReport> sockets_;
};

}  // namespace

// `terminal` true gives in-place bars; false gives plain progress lines.
std::unique_ptr<Reporter> MakeHumanReporter(Language language, bool terminal) {
    return std::make_unique<HumanReporter>(language, terminal);
}

}  // namespace qelcli
