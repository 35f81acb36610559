// log show / log clear (single writer): the writer's OK and NG counts and its NG history.
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "code_texts.h"
#include "commands.h"
#include "commands/log_history.h"
#include "connection.h"
#include "requests.h"
#include "ui_texts.h"

namespace qelcli {

// Shows the writer's counts and NG history. After connecting, the log-info request fills the
// session block, LogHistoryOf reads the counts and rows from it, and each row's code becomes
// trimmed status text. RunLogClear runs the clear request, then a start request, and accepts the
// clear only when both counters read back as zero.
ExitCode RunLogShow(Context& context) {
    constexpr const char* kCommand = "log show";
    auto connected = Connect(context, kCommand);
    if (auto* exit = std::get_if<ExitCode>(&connected)) return *exit;
    Connection& connection = std::get<Connection>(connected);
    Session& session = *connection.session;
    Outcome info = session.Run(RequestOf(context.variant, RequestKind::kLogInfo));
    connection.Quit(info);
    if (!info.ok()) return EndWithOutcome(context, kCommand, info);

    const SessionBlock& block = session.Block();
    const LogHistory log = LogHistoryOf(block);
    const uint32_t ok = log.okCount;
    const uint32_t ng = log.ngCount;
    // operation points into log, which lives until the function returns.
    const char* operation = log.operation.c_str();
    std::vector<JsonObject> history;
    std::string lines = Say(Text::kLogSummary, context.language,
                            {operation, std::to_string(ok), std::to_string(ng)});
    const uint32_t rows = uint32_t(log.rows.size());
    // Rows are numbered down from the NG count, padded to three digits: with ng 5 and three rows
    // they read 005, 004 and 003.
    for (uint32_t i = 0; i < rows; ++i) {
        const uint16_t code = log.rows[i].code;
        const std::string text = Trimmed(TargetStatusText(code, context.language));
        history.push_back(
            JsonObject().Add("number", ng - i).Add("code", uint32_t(code)).Add("text", text));
        char number[16];
        std::snprintf(number, sizeof number, "%03u", ng - i);
        lines += std::string("\n") + number + " " + text;
    }
    JsonObject fields;
    fields.Add("operation", operation).Add("ok_count", ok).Add("ng_count", ng);
    fields.Add("ng_history", history);
    context.reporter.Item("log", fields, lines);
    return EndWithSuccess(context, kCommand, {}, "");
}

ExitCode RunLogClear(Context& context) {
    constexpr const char* kCommand = "log clear";
    auto connected = Connect(context, kCommand);
    if (auto* exit = std::get_if<ExitCode>(&connected)) return *exit;
    Connection& connection = std::get<Connection>(connected);
    Session& session = *connection.session;
    Outcome clear = session.Run(RequestOf(context.variant, RequestKind::kLogClear));
    if (!clear.ok()) {
        connection.Quit(clear);
        return EndWithOutcome(context, kCommand, clear);
    }
    // The counts come with the start answer: a fresh initialization shows what the writer kept.
    Outcome start = session.Run(StartRequest());
    connection.Quit(start);
    if (!start.ok()) return EndWithOutcome(context, kCommand, start);
    const SessionBlock& block = session.Block();
    // Example: counters reading 0 and 2 after the start answer fail the command with
    // kWriterRefused and show both values.
    if (block.LogCounters[0] != 0 || block.LogCounters[1] != 0) {
        return EndWithFailure(
            context, kCommand, ExitCode::kWriterRefused,
            Say(Text::kLogNotCleared, context.language,
                {std::to_string(block.LogCounters[0]), std::to_string(block.LogCounters[1])}));
    }
    return EndWithSuccess(context, kCommand, {}, Say(Text::kLogCleared, context.language));
}

}  // namespace qelcli
