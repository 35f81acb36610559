// read: each chosen socket's target read back through the writer into an S-record file, one
// socket after the other (the gang writer writes NAME<N>.EXT for socket N).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "code_texts.h"
#include "commands.h"
#include "commands/operator_file.h"
#include "commands/read_back.h"
#include "commands/request_inputs.h"
#include "commands/session_facts.h"
#include "commands/srecord_writer.h"
#include "connection.h"
#include "file_texts.h"
#include "layer.h"
#include "output_check.h"
#include "requests.h"
#include "result_log_lines.h"
#include "socket_list.h"
#include "ui_texts.h"

namespace qelcli {

ExitCode RunRead(Context& context, const std::string& sockets, const std::string& out) {
    constexpr const char* kCommand = "read";
    const Language lang = context.language;
    auto parsed = ParseSocketList(sockets, context.variant.sockets, lang);
    if (auto* reason = std::get_if<std::string>(&parsed))
        return EndWithFailure(context, kCommand, ExitCode::kBadInput,
                              Say(Text::kBadSocketList, lang, {sockets, *reason}));
    // The outputs are checked before the writer is touched: a socket named in the list by its
    // file, `all` (the fitted ones are not known yet) by the folder the files go into.
    {
        std::optional<qel::commands::FileFault> fault;
        // The gang writer's names are made from the given one: a path that names no file
        // ("dir/", "", ".") would become "dir/1", "1", ".1" instead of being refused.
        const std::string given = std::filesystem::path(out).filename().string();
        if (given.empty() || given == "." || given == "..")
            fault = qel::commands::FileFault{qel::commands::FileFault::Kind::kNoName, out,
                                             "the path names no file"};
        else if (sockets == "all")
            fault = CheckOutputFolder(out);
        for (unsigned i = 0; i < context.variant.sockets && !fault; ++i) {
            if (sockets != "all" && std::get<SocketSet>(parsed).test(i))
                fault = CheckOutputFile(ReadBackPath(out, i + 1, context.variant.gang));
        }
        if (fault)
            return EndWithFailure(context, kCommand, ExitCode::kBadInput,
                                  FileFaultText(*fault, lang));
    }

    auto connected = Connect(context, kCommand);
    if (auto* exit = std::get_if<ExitCode>(&connected)) return *exit;
    Connection& connection = std::get<Connection>(connected);
    Session& session = *connection.session;
    SessionBlock& block = session.Block();

    const SocketSet fitted = FittedSockets(block, context.variant.sockets);
    auto chosenOrFault = ChosenFittedSockets(sockets, fitted, context.variant.sockets, lang);
    if (auto* reason = std::get_if<std::string>(&chosenOrFault)) {
        connection.Quit(Outcome{});
        return EndWithFailure(context, kCommand, ExitCode::kBadInput, *reason);
    }
    const SocketSet chosen = std::get<SocketSet>(chosenOrFault);
    if (!block.DefaultSetPresent) {
        connection.Quit(Outcome{});
        return EndWithFailure(context, kCommand, ExitCode::kWriterRefused,
                              Say(Text::kNoDefaultSetting, lang));
    }
    if (!ReadOffered(block)) {
        connection.Quit(Outcome{});
        return EndWithFailure(context, kCommand, ExitCode::kBadInput,
                              Say(Text::kReadNotOffered, lang));
    }
    const ReadRange range = ReadRangeOf(block);
    const uint32_t start = range.start;
    const uint64_t length = range.length;
    if (!range.Fits()) {
        connection.Quit(Outcome{});
        return EndWithFailure(context, kCommand, ExitCode::kBadInput,
                              Say(Text::kReadLengthRefused, lang, {std::to_string(length)}));
    }

    // Every output is checked first: a folder or device in the way is found before any socket is
    // read, not after some files are written.
    for (unsigned i = 0; i < context.variant.sockets; ++i) {
        if (!chosen.test(i)) continue;
        if (auto fault = CheckOutputFile(ReadBackPath(out, i + 1, context.variant.gang))) {
            connection.Quit(Outcome{});
            return EndWithFailure(context, kCommand, ExitCode::kBadInput,
                                  FileFaultText(*fault, lang));
        }
    }

    // The log names the stored image beside each target read back.
    const std::optional<uint32_t> imageCrc =
        context.log ? StoredImageCrc(context, connection) : std::nullopt;
    const uint8_t* buffer = session.ReadBuffer();
    // The files of sockets read before a failure are whole and stay; the failure says which.
    std::vector<std::string> written;
    auto sayWritten = [&] {
        if (written.empty()) return;
        std::string list;
        for (const std::string& file : written) list += (list.empty() ? "" : ", ") + file;
        context.reporter.Note(Say(Text::kReadFilesKept, lang, {list}));
    };
    ExitCode worst = ExitCode::kOk;
    Outcome last;
    std::optional<Outcome> failure;  // the refusal or link failure that ended the reading
    // The first target failure: told as the run's failure, as the device commands tell theirs,
    // unless a refusal or a lost link ended the reading and is told instead.
    std::optional<Outcome> firstNg;
    unsigned ng = 0, done = 0;
    for (unsigned i = 0; i < context.variant.sockets; ++i) {
        if (!chosen.test(i)) continue;
        FillRead(block, i + 1, uint32_t(length));
        const unsigned socket = i + 1;
        last =
            session.Run(RequestOf(context.variant, RequestKind::kRead), [&](const Record& record) {
                if (!record.Ends()) context.reporter.Progress(kCommand, socket, record.val);
            });
        const SocketState& state = block.Sockets[context.variant.gang ? i : 0];
        SocketReport report;
        report.socket = socket;
        const bool targetFailed = !last.ok() && !IsLinkCode(last.code) && state.Done &&
                                  state.SocketError != 0 && state.SocketError == last.code;
        if (last.ok()) {
            const std::string file = ReadBackPath(out, socket, context.variant.gang);
            const std::string text =
                SRecordText(std::span(buffer, QelREAD_BUFFER_SIZE), start, uint32_t(length));
            if (auto fault = WriteOperatorFile(file, text)) {
                connection.Quit(last);
                sayWritten();
                return EndWithFailure(context, kCommand, ExitCode::kBadInput,
                                      FileFaultText(*fault, lang));
            }
            written.push_back(file);
            report.ok = true;
            report.file = file;
        } else if (targetFailed) {
            report.code = last.code;
            report.text = Trimmed(TargetStatusText(last.code, lang));
            worst = Worse(worst, ExitCode::kTargetFailed);
            if (!firstNg) firstNg = last;
            ++ng;
        } else {
            // A refusal or a lost link ends the reading: the next socket would fare no better.
            worst = Worse(worst, last.exit);
            context.reporter.Failure(kCommand, {last.exit, last.code, last.title, last.text, {}});
            if (done + ng < chosen.count() - 1)
                context.reporter.Note(Say(Text::kReadStopped, lang, {std::to_string(socket)}));
            sayWritten();
            failure = last;
            break;
        }
        ++done;
        context.reporter.Socket(kCommand, report);
        LogResults(context, connection, kCommand, {report}, imageCrc);
    }
    connection.Quit(last);
    if (firstNg && !failure)
        context.reporter.Failure(
            kCommand, {ExitCode::kTargetFailed, firstNg->code, firstNg->title, firstNg->text, {}});

    JsonObject fields;
    fields.Add("sockets", SocketListText(chosen)).Add("ok", done - ng).Add("ng", ng);
    if (failure) fields.Add("code", failure->code).Add("text", failure->text);
    std::string summary;
    if (worst == ExitCode::kOk)
        summary = SayCounted(Text::kSocketsOk, lang, done, {kCommand, std::to_string(done)});
    else if (worst == ExitCode::kTargetFailed)
        summary = SayCounted(Text::kSocketsNg, lang, done,
                             {kCommand, std::to_string(ng), std::to_string(done)});
    context.reporter.Result(kCommand, worst, fields, summary);
    return worst;
}

}  // namespace qelcli
