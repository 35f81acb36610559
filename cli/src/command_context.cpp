/*
 * Provides the ways a command ends. Each failure form builds a FailureReport and passes it to the
 * first EndWithFailure, which reports the failure and then the result with code and text fields.
 * That function returns the exit code for the command to hand back. Success reports only the
 * result with the caller's fields and summary.
 */
#include "command_context.h"

#include <filesystem>
#include <system_error>

#include "ui_texts.h"

namespace qelcli {

ExitCode EndWithFailure(Context& context, std::string_view command, const FailureReport& failure) {
    context.reporter.Failure(command, failure);
    JsonObject fields;
    // The result event repeats the failure's code and text for readers of the JSON results.
    fields.Add("code", failure.code).Add("text", failure.text);
    context.reporter.Result(command, failure.exit, fields, "");
    return failure.exit;
}

ExitCode EndWithFailure(Context& context, std::string_view command, ExitCode exit, std::string text,
                        uint32_t code) {
    FailureReport failure;
    failure.exit = exit;
    failure.code = code;
    failure.text = std::move(text);
    return EndWithFailure(context, command, failure);
}

ExitCode EndWithOutcome(Context& context, std::string_view command, const Outcome& outcome) {
    FailureReport failure;
    failure.exit = outcome.exit;
    failure.code = outcome.code;
    failure.title = outcome.title;
    failure.text = outcome.text;
    return EndWithFailure(context, command, failure);
}

ExitCode EndWithStoreOutcome(Context& context, std::string_view command, const Outcome& outcome,
                             std::string_view check) {
    // Failures other than a lost link are told unchanged. The note about possibly stored data is
    // added only when the link failed.
    if (outcome.exit != ExitCode::kLinkFailure) return EndWithOutcome(context, command, outcome);
    Outcome unsure = outcome;
    unsure.text += " " + Say(Text::kMayBeStored, context.language, {check});
    return EndWithOutcome(context, command, unsure);
}

std::optional<ExitCode> RequireInputFile(Context& context, std::string_view command,
                                         const std::string& path) {
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as present. An error other
    // than not found gives a type other than not_found, and the command goes on to its loader.
    const auto status = std::filesystem::symlink_status(path, error);
    if (status.type() != std::filesystem::file_type::not_found) return std::nullopt;
    return EndWithFailure(context, command, ExitCode::kBadInput,
                          Say(Text::kFileNotFound, context.language, {path}));
}

ExitCode EndWithSuccess(Context& context, std::string_view command, const JsonObject& fields,
                        std::string_view summary) {
    context.reporter.Result(command, ExitCode::kOk, fields, summary);
    return ExitCode::kOk;
}

}  // namespace qelcli
