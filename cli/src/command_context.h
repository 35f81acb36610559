// What every command gets: the program's variant, the language, where its output goes, the
// writer chosen with --writer, the time limit of every wait and the results log.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "cli_variant.h"
#include "exit_codes.h"
#include "language.h"
#include "reporter.h"
#include "result_log.h"
#include "session.h"
#include "writer_discovery.h"

namespace qelcli {

struct Context {
    const CliVariant& variant;
    Language language = Language::kEnglish;
    Reporter& reporter;
    std::string writer;  // --writer; empty: the only attached one
    std::chrono::milliseconds timeout{30000};
    ResultLog* log = nullptr;  // --log; null: no results log
    // Several writers: the writer chosen before the threads started. Listing again from each
    // thread would probe writers the others are opening at that moment.
    std::optional<WriterEntry> chosen = std::nullopt;
};

// Reports a failure and ends the command with its exit code (the result event follows it).
ExitCode EndWithFailure(Context& context, std::string_view command, const FailureReport& failure);
ExitCode EndWithFailure(Context& context, std::string_view command, ExitCode exit, std::string text,
                        uint32_t code = 0);
// Reports how a request ended when it failed.
ExitCode EndWithOutcome(Context& context, std::string_view command, const Outcome& outcome);
// Reports how a request that stores a file in the writer ended when it failed. A link failure
// after the file went out leaves open whether the writer stored it: the text says so and names
// the command (`check`) that shows what the writer holds.
ExitCode EndWithStoreOutcome(Context& context, std::string_view command, const Outcome& outcome,
                             std::string_view check);

// Ends the command when the input file `path` does not exist, saying so (exit 4); a loader's
// own message would only guess at the cause.
std::optional<ExitCode> RequireInputFile(Context& context, std::string_view command,
                                         const std::string& path);

// Ends a command that did what it was asked.
ExitCode EndWithSuccess(Context& context, std::string_view command, const JsonObject& fields,
                        std::string_view summary);

}  // namespace qelcli
