// prm register: send a parameter file to the writer, then check that the writer lists it (the
// end of the transfer carries no status, so the list is the proof).
#include <cstring>

#include "commands.h"
#include "commands/parameter_file.h"
#include "commands/request_inputs.h"
#include "commands/session_facts.h"
#include "connection.h"
#include "file_texts.h"
#include "layer.h"
#include "requests.h"
#include "ui_texts.h"

namespace qelcli {

// Parses the file before connecting, so a missing or faulty file never reaches the writer. When
// the number is already listed and force is not set, it ends at once as a success with sent false.
// Otherwise it fills the record into the session block, sends it, and runs the start request. It
// counts as registered only if the number is in the block afterwards. Each path that connected
// quits the connection before ending.
ExitCode RunPrmRegister(Context& context, const std::string& path, bool force) {
    constexpr const char* kCommand = "prm register";
    if (auto exit = RequireInputFile(context, kCommand, path)) return *exit;
    auto read = ReadParameterFile(path);
    if (auto* fault = std::get_if<ParameterFault>(&read))
        return EndWithFailure(context, kCommand, ExitCode::kBadInput,
                              ParameterFaultText(*fault, path, context.language));
    // After the fault check above, only the ParameterFile alternative can remain.
    const ParameterFile& file = std::get<ParameterFile>(read);
    const uint32_t number = file.Number();

    auto connected = Connect(context, kCommand);
    if (auto* exit = std::get_if<ExitCode>(&connected)) return *exit;
    Connection& connection = std::get<Connection>(connected);
    Session& session = *connection.session;

    JsonObject fields;
    fields.Add("file", path).Add("number", number).Add("name", file.Name());
    // The list checked here is the one in the block right after connecting. With force, a number
    // already listed is sent again.
    if (HasPrm(session.Block(), number) && !force) {
        connection.Quit(Outcome{});
        fields.Add("sent", false);
        return EndWithSuccess(context, kCommand, fields,
                              Say(Text::kPrmAlreadyRegistered, context.language,
                                  {std::to_string(number), file.Name()}));
    }

    SessionBlock& block = session.Block();
    FillPrmSend(block, *file.record);
    Outcome send = session.Run(RequestOf(context.variant, RequestKind::kPrmSend),
                               TransferProgress(context.reporter, kCommand));
    if (!send.ok()) {
        connection.Quit(send);
        // On a link failure the text adds that the file may be stored and points to set list.
        return EndWithStoreOutcome(context, kCommand, send, "set list");
    }
    Outcome start = session.Run(StartRequest());
    // The connection is quit with the start outcome whether or not it succeeded, so the failure
    // below and the list check both come after the goodbye.
    connection.Quit(start);
    if (!start.ok()) return EndWithStoreOutcome(context, kCommand, start, "set list");
    // The start request can succeed while the number is still missing from the list. That means
    // the writer did not keep the file, and it is told as a refusal.
    if (!HasPrm(session.Block(), number)) {
        return EndWithFailure(context, kCommand, ExitCode::kWriterRefused,
                              Say(Text::kPrmNotStored, context.language, {std::to_string(number)}));
    }
    fields.Add("sent", true);
    return EndWithSuccess(
        context, kCommand, fields,
        Say(Text::kPrmRegistered, context.language, {std::to_string(number), file.Name()}));
}

}  // namespace qelcli
