// One command on several writers at once. Each writer gets its own session on its own
// thread, running the same command as for one writer; their reports meet in one reporter behind
// a lock, tagged with the writer's serial number, and one result closes the run.
#include <algorithm>
#include <mutex>
#include <thread>

#include "commands.h"
#include "ui_texts.h"

namespace qelcli {
namespace {

struct WriterResult {
    std::string serial;
    ExitCode exit = ExitCode::kLinkFailure;  // a thread that never reported failed
    std::string command;
    JsonObject fields;
    std::optional<uint32_t> ok, ng;
    std::optional<std::string> nextSerial;
};

// Forwards one writer's reports to the shared reporter. Progress is left out: the bars of
// several writers would interleave into noise, and every socket's result follows anyway.
class WriterReporter final : public Reporter {
  public:
    WriterReporter(Reporter& inner, std::mutex& lock, WriterResult& result)
        : inner_(inner), lock_(lock), result_(result) {}

    void Progress(std::string_view, unsigned, uint32_t) override {}
    void Socket(std::string_view command, const SocketReport& report) override {
        SocketReport tagged = report;
        tagged.writer = result_.serial;
        std::lock_guard hold(lock_);
        inner_.Socket(command, tagged);
    }
    void Failure(std::string_view command, const FailureReport& failure) override {
        FailureReport tagged = failure;
        tagged.writer = result_.serial;
        tagged.text = result_.serial + ": " + failure.text;
        std::lock_guard hold(lock_);
        inner_.Failure(command, tagged);
    }
    void Note(std::string_view text) override {
        std::lock_guard hold(lock_);
        inner_.Note(result_.serial + ": " + std::string(text));
    }
    void Item(std::string_view event, const JsonObject& fields,
              std::string_view humanText) override {
        JsonObject tagged = fields;
        tagged.Add("writer", result_.serial);
        const std::string text = result_.serial + ": " + std::string(humanText);
        std::lock_guard hold(lock_);
        inner_.Item(event, tagged, text);
    }
    void Result(std::string_view command, ExitCode exit, const JsonObject& fields,
                std::string_view) override {
        result_.command = command;
        result_.exit = exit;
        const auto& json = fields.Value();
        if (json.contains("ok")) result_.ok = json["ok"].get<uint32_t>();
        if (json.contains("ng")) result_.ng = json["ng"].get<uint32_t>();
        if (json.contains("next_serial"))
            result_.nextSerial = json["next_serial"].get<std::string>();
        result_.fields = fields;
    }

  private:
    Reporter& inner_;
    std::mutex& lock_;
    WriterResult& result_;
};

// Worst first: a bad input, a link failure, a refusal, a target failure, success.
int Rank(ExitCode exit) {
    constexpr ExitCode kOrder[] = {ExitCode::kOk, ExitCode::kTargetFailed, ExitCode::kWriterRefused,
                                   ExitCode::kLinkFailure, ExitCode::kBadInput};
    return int(std::find(std::begin(kOrder), std::end(kOrder), exit) - std::begin(kOrder));
}

}  // namespace

ExitCode RunOnWriters(Context& context, const std::vector<WriterEntry>& writers,
                      const WriterRun& run) {
    std::vector<WriterResult> results(writers.size());
    std::mutex lock;
    std::vector<std::unique_ptr<WriterReporter>> reporters;
    std::vector<std::thread> threads;
    for (size_t i = 0; i < writers.size(); ++i) {
        results[i].serial = writers[i].serial.empty() ? writers[i].name : writers[i].serial;
        reporters.push_back(std::make_unique<WriterReporter>(context.reporter, lock, results[i]));
    }
    for (size_t i = 0; i < writers.size(); ++i) {
        threads.emplace_back([&, i] {
            Context own{context.variant, context.language, *reporters[i], writers[i].name,
                        context.timeout, context.log,      writers[i]};
            results[i].exit = run(own, i);
        });
    }
    for (std::thread& thread : threads) thread.join();

    ExitCode worst = ExitCode::kOk;
    uint32_t ok = 0, ng = 0;
    bool sockets = false;  // a device command: the result counts targets
    std::vector<JsonObject> perWriter;
    std::string name, failed;
    size_t done = 0;
    for (const WriterResult& r : results) {
        if (Rank(r.exit) > Rank(worst)) worst = r.exit;
        if (name.empty()) name = r.command;
        ok += r.ok.value_or(0);
        ng += r.ng.value_or(0);
        sockets = sockets || r.ok.has_value();
        JsonObject one;
        one.Add("writer", r.serial).Add("exit", ToInt(r.exit)).Add("status", StatusWord(r.exit));
        if (r.ok) one.Add("ok", *r.ok).Add("ng", r.ng.value_or(0));
        if (r.fields.Value().contains("text")) one.Add("text", r.fields.Value()["text"]);
        perWriter.push_back(one);
        if (r.exit != ExitCode::kOk)
            failed += (failed.empty() ? "" : ", ") + r.serial;
        else
            ++done;
    }
    JsonObject fields;
    fields.Add("writers", perWriter);
    if (sockets) fields.Add("ok", ok).Add("ng", ng);
    // The count goes on after the last writer.
    if (!results.empty() && results.back().nextSerial)
        fields.Add("next_serial", *results.back().nextSerial);
    const std::string count = std::to_string(writers.size());
    std::string summary;
    if (sockets)
        summary =
            Say(worst == ExitCode::kOk ? Text::kWritersOk : Text::kWritersNg, context.language,
                {name, count, std::to_string(ok), std::to_string(ng), failed});
    else if (worst == ExitCode::kOk)
        summary = Say(Text::kWritersStored, context.language, {name, count});
    else
        summary = Say(Text::kWritersNotStored, context.language,
                      {name, std::to_string(done), count, failed});
    context.reporter.Result(name, worst, fields, summary);
    return worst;
}

}  // namespace qelcli
