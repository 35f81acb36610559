// --json: one object per line, flushed at once so that a script reading the pipe sees each
// event when it happens.
#include <cstdio>

#include "reporter.h"

namespace qelcli {
namespace {

class JsonReporter final : public Reporter {
  public:
    void Progress(std::string_view command, unsigned socket, uint32_t percent) override {
        JsonObject event;
        event.Add("event", "progress").Add("command", command);
        // Socket 0 leaves the key out of the event.
        if (socket != 0) event.Add("socket", socket);
        event.Add("percent", percent);
        Emit(event);
    }

    // Each optional field is written only when it holds a value, so consumers must treat those
    // keys as possibly absent.
    void Socket(std::string_view command, const SocketReport& r) override {
        JsonObject event;
        event.Add("event", "socket").Add("command", command);
        if (r.writer) event.Add("writer", *r.writer);
        event.Add("socket", r.socket);
        // result is always written as the word "OK" or "NG", next to the numeric code.
        event.Add("result", r.ok ? "OK" : "NG").Add("code", r.code).Add("text", r.text);
        if (r.checksum) event.Add("checksum", *r.checksum);
        if (r.signature) event.Add("signature", *r.signature);
        if (r.signatureMatch) event.Add("signature_match", *r.signatureMatch);
        if (r.security) event.Add("security", *r.security);
        if (r.serial) event.Add("serial", *r.serial);
        if (r.file) event.Add("file", *r.file);
        Emit(event);
    }

    void Failure(std::string_view command, const FailureReport& f) override {
        JsonObject event;
        event.Add("event", "failure").Add("command", command);
        if (f.writer) event.Add("writer", *f.writer);
        event.Add("exit", ToInt(f.exit));
        event.Add("code", f.code).Add("title", f.title).Add("text", f.text);
        Emit(event);
    }

    void Note(std::string_view text) override {
        Emit(JsonObject().Add("event", "note").Add("text", text));
    }

    // The human text is ignored. The line has the event name first, followed by the caller's
    // fields.
    void Item(std::string_view event, const JsonObject& fields, std::string_view) override {
        JsonObject line;
        line.Add("event", event);
        Emit(line, fields);
    }

    // exit gives the numeric code and status gives its word, so scripts can match on either.
    void Result(std::string_view command, ExitCode exit, const JsonObject& fields,
                std::string_view) override {
        JsonObject line;
        line.Add("event", "result").Add("command", command).Add("exit", ToInt(exit));
        line.Add("status", StatusWord(exit));
        Emit(line, fields);
    }

  private:
    // head is taken by value, so Merge works on a copy and the caller's object is left untouched.
    static void Emit(JsonObject head, const JsonObject& tail = {}) {
        const std::string text = head.Merge(tail).Text();
        std::fputs(text.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
};

}  // namespace

std::unique_ptr<Reporter> MakeJsonReporter() {
    return std::make_unique<JsonReporter>();
}

}  // namespace qelcli
