// Everything a command shows goes through a Reporter: a human view (tables, a live progress
// display on a terminal, plain lines otherwise) or one JSON object per line for scripts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "exit_codes.h"
#include "json_fields.h"
#include "language.h"

namespace qelcli {

struct SocketReport {
    unsigned socket = 0;  // 1-based
    bool ok = false;
    uint32_t code = 0;  // target status code when NG (0 when none is known)
    std::string text;   // why it is NG
    std::optional<std::string> checksum;
    std::optional<std::string> signature;
    std::optional<bool> signatureMatch;
    std::optional<bool> security;
    std::optional<std::string> serial;
    std::optional<std::string> file;
    std::optional<std::string> writer;  // its serial number, when several writers run
};

struct FailureReport {
    ExitCode exit = ExitCode::kOk;
    uint32_t code = 0;
    std::string title;
    std::string text;
    std::optional<std::string> writer;  // its serial number, when several writers run
};

class Reporter {
  public:
    virtual ~Reporter() = default;

    // socket 0: the command as a whole (transfers); 1..8: one socket.
    virtual void Progress(std::string_view command, unsigned socket, uint32_t percent) = 0;
    virtual void Socket(std::string_view command, const SocketReport& report) = 0;
    virtual void Failure(std::string_view command, const FailureReport& failure) = 0;
    // Something the operator should know that is not a failure.
    virtual void Note(std::string_view text) = 0;
    // A piece of information: an event of its own in JSON, a line (or lines) for people.
    virtual void Item(std::string_view event, const JsonObject& fields,
                      std::string_view humanText) = 0;
    // The last event of the command. `summary` is the closing line for people.
    virtual void Result(std::string_view command, ExitCode exit, const JsonObject& fields,
                        std::string_view summary) = 0;
};

std::unique_ptr<Reporter> MakeJsonReporter();
// `terminal`: standard output is a terminal, so progress is drawn in place.
std::unique_ptr<Reporter> MakeHumanReporter(Language language, bool terminal);

}  // namespace qelcli
