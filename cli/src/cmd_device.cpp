// Device commands: blank check, erase, program, verify, EPV (also with serial numbers),
// security, device checksum and signature. Each starts the work in the writer; the progress
// poll follows every chosen socket to its end, and the result is judged per socket.
#include "commands.h"
#include "commands/request_inputs.h"
#include "commands/session_facts.h"
#include "connection.h"
#include "layer.h"
#include "requests.h"
#include "result_log_lines.h"
#include "socket_list.h"
#include "socket_reports.h"
#include "ui_texts.h"

namespace qelcli {
namespace {

// Ties a device command to the request kind that RequestKindOf looks up.
struct DeviceRow {
    DeviceCommand command;
    RequestKind request;
};

constexpr DeviceRow kDeviceRows[] = {
    {DeviceCommand::kBlank, RequestKind::kBlank},
    {DeviceCommand::kErase, RequestKind::kErase},
    {DeviceCommand::kProgram, RequestKind::kProgram},
    {DeviceCommand::kVerify, RequestKind::kVerify},
    {DeviceCommand::kSecurity, RequestKind::kSecurity},
    {DeviceCommand::kChecksum, RequestKind::kDeviceChecksum},
    {DeviceCommand::kEpv, RequestKind::kEpv},
    {DeviceCommand::kSignature, RequestKind::kSignature},
};

// The serial-number EPV replaces the EPV when --serial is given.
RequestKind RequestKindOf(DeviceCommand command, bool serial) {
    // Checked before the table, because the table maps kEpv to the plain EPV.
    if (command == DeviceCommand::kEpv && serial) return RequestKind::kSerialEpv;
    for (const DeviceRow& row : kDeviceRows)
        if (row.command == command) return row.request;
    // Reached only for a command missing from kDeviceRows.
    return RequestKind::kBlank;
}

// Turns a parse fault into the text shown to the user. The accepted sizes follow serialSizes:
// kGangCli's 0b1111 allows 1, 2, 4 and 8 bytes, and kSingleCli's 0b0111 allows 1, 2 and 4, hence
// the two lists.
std::variant<SerialPlan, std::string> ParseSerial(const std::string& text,
                                                  const CliVariant& variant, Language language) {
    auto parsed = ParseSerialPlan(text, variant.serialSizes);
    if (auto* plan = std::get_if<SerialPlan>(&parsed)) return *plan;
    const SerialFault& fault = std::get<SerialFault>(parsed);
    switch (fault.kind) {
        case SerialFaultKind::kSize:
            return Say(Text::kSerialSizeIllegal, language,
                       {variant.gang ? "1, 2, 4, 8" : "1, 2, 4", fault.part});
        case SerialFaultKind::kData:
            return Say(Text::kSerialDataIllegal, language,
                       {fault.part, variant.gang ? "1/2/4/8" : "1/2/4"});
        default:
            // Any other fault kind repeats the whole --serial text.
            return Say(Text::kSerialSyntax, language, {text});
    }
}

}  // namespace

// Checks the serial plan and the socket list before connecting, so bad input ends with kBadInput
// without touching the writer. After connecting, it checks the chosen sockets against the fitted
// ones and the serial plan against the setting file, then arms the sockets and runs the request
// while following progress. It then reports and logs each socket and ends with success or
// kTargetFailed. Every early return after Connect first quits the link with an empty Outcome.
ExitCode RunDeviceCommand(Context& context, DeviceCommand command, const DeviceOptions& options) {
    const RequestKind kind = RequestKindOf(command, options.serial.has_value());
    const Request request = RequestOf(context.variant, kind);
    const std::string name = request.name;
    const Language lang = context.language;

    std::optional<SerialPlan> serial;
    if (options.serial) {
        auto parsed = ParseSerial(*options.serial, context.variant, lang);
        if (auto* reason = std::get_if<std::string>(&parsed))
            return EndWithFailure(context, name, ExitCode::kBadInput, *reason);
        // serialOffset is 0 for a single writer. RunSeveral sets it to index × sockets, so on a
        // gang the writer at index 2 starts at the number of socket offset 16.
        serial = std::get<SerialPlan>(parsed);
        // The caller has checked that the offset does not wrap.
        serial->start = SocketSerial(*serial, options.serialOffset);
    }
    // The socket list is checked before the writer is touched, and again against its sockets.
    if (auto parsed = ParseSocketList(options.sockets, context.variant.sockets, lang);
        std::holds_alternative<std::string>(parsed)) {
        // This parse serves only to refuse early; the chosen set is worked out later against the
        // fitted sockets.
        return EndWithFailure(
            context, name, ExitCode::kBadInput,
            Say(Text::kBadSocketList, lang, {options.sockets, std::get<std::string>(parsed)}));
    }

    auto connected = Connect(context, name);
    if (auto* exit = std::get_if<ExitCode>(&connected)) return *exit;
    Connection& connection = std::get<Connection>(connected);
    Session& session = *connection.session;
    SessionBlock& block = session.Block();

    const SocketSet fitted = FittedSockets(block, context.variant.sockets);
    auto chosenOrFault =
        ChosenFittedSockets(options.sockets, fitted, context.variant.sockets, lang);
    if (auto* reason = std::get_if<std::string>(&chosenOrFault)) {
        connection.Quit(Outcome{});
        return EndWithFailure(context, name, ExitCode::kBadInput, *reason);
    }
    const SocketSet chosen = std::get<SocketSet>(chosenOrFault);
    if (serial) {
        // The whole number must lie inside the operation range of the default setting file.
        const uint32_t limit = ImageLe32(block.SettingImage, 212);
        // Added in 64 bits so the end cannot wrap. For example, address 0xFFFFFFFE with size 4
        // gives last 0x100000001, which is above any 32-bit limit.
        const uint64_t last = uint64_t(serial->address) + serial->size - 1;
        if (last > limit) {
            connection.Quit(Outcome{});
            char hex[3][16];
            std::snprintf(hex[0], sizeof hex[0], "%X", serial->address);
            std::snprintf(hex[1], sizeof hex[1], "%u", serial->size);
            std::snprintf(hex[2], sizeof hex[2], "%X", limit);
            return EndWithFailure(context, name, ExitCode::kBadInput,
                                  SayCounted(Text::kSerialAddressIllegal, lang, serial->size,
                                             {hex[0], hex[1], hex[2]}));
        }
        // The writer runs every fitted socket, chosen or not.
        if (auto wraps = FirstWrappingSocket(*serial, fitted)) {
            // A fitted socket that is not chosen still takes a number, so the wrap is checked over
            // every fitted socket.
            connection.Quit(Outcome{});
            return EndWithFailure(
                context, name, ExitCode::kBadInput,
                SayCounted(
                    Text::kSerialWraps, lang, serial->size,
                    {std::to_string(*wraps + 1),
                     SerialText(SocketSerial(*serial, *wraps), serial->size),
                     SerialText(serial->start, serial->size), std::to_string(serial->size)}));
        }
        // Armed only after both serial checks pass, so a refused plan leaves the block unarmed.
        ArmSerialNumbers(block, *serial, context.variant.gang);
    }
    // On a gang, only the chosen sockets are followed and reported, even though the writer runs
    // all fitted ones.
    if (context.variant.gang && chosen != fitted)
        context.reporter.Note(Say(Text::kSocketsFollowedOnly, lang));

    // Set in the block before Run, so the request and the progress follower both see the same
    // chosen set.
    ChooseSockets(block, chosen);
    ProgressFollower follower(context.reporter, name, context.variant.gang, context.variant.sockets,
                              chosen);
    Outcome outcome = session.Run(request, [&](const Record& record) {
        // Only progress records are handled; other records pass by unused.
        if (record.seq == QelSEQ_PROGRESS) follower.OnPollRecord(block, record.val);
    });
    // Socket results exist only when the poll ran to its end.
    const bool polled = outcome.ok() || outcome.exit == ExitCode::kTargetFailed;
    // The log names the image each target got; the writer tells its CRC only when asked.
    std::optional<uint32_t> imageCrc;
    // Asked for before Quit, because the request needs the open connection. It is skipped when
    // there is no log or no socket results.
    if (context.log && polled) imageCrc = StoredImageCrc(context, connection);
    connection.Quit(outcome);
    // A failure other than kTargetFailed has no per-socket results, so it ends with the outcome
    // alone.
    if (!polled) return EndWithOutcome(context, name, outcome);

    const ResultRequest input{context.variant.gang, context.variant.sockets, chosen, ExtraOf(kind),
                              serial};
    // Without a serial plan the count is 1 and serves only to choose the wording.
    const auto reports =
        SocketReports(SocketResults(block, input), lang, serial ? serial->size : 1);
    unsigned ng = 0;
    for (const SocketReport& report : reports) {
        context.reporter.Socket(name, report);
        if (!report.ok) ++ng;
    }
    LogResults(context, connection, name, reports, imageCrc);
    JsonObject fields;
    // ok is the count of reports minus ng, so ok + ng always equals the number of reports.
    fields.Add("sockets", SocketListText(chosen)).Add("ok", uint32_t(reports.size() - ng));
    fields.Add("ng", ng);
    if (serial) {
        // next_serial follows the last active socket and is left out when no socket is active.
        if (auto last = LastActiveSocket(block, context.variant.sockets))
            fields.Add("next_serial",
                       SerialText(NextSerial(*serial, SocketSerial(*serial, *last)), serial->size));
    }
    // Success needs both no NG socket and an ok outcome; a kTargetFailed outcome with ng 0 still
    // fails.
    if (ng == 0 && outcome.ok()) {
        return EndWithSuccess(context, name, fields,
                              SayCounted(Text::kSocketsOk, lang, reports.size(),
                                         {name, std::to_string(reports.size())}));
    }
    if (!outcome.ok()) {
        // The writer's failure is told first, and then the per-socket result follows.
        FailureReport failure{outcome.exit, outcome.code, outcome.title, outcome.text, {}};
        context.reporter.Failure(name, failure);
    }
    context.reporter.Result(name, ExitCode::kTargetFailed, fields,
                            SayCounted(Text::kSocketsNg, lang, reports.size(),
                                       {name, std::to_string(ng), std::to_string(reports.size())}));
    // polled means the outcome was either ok or kTargetFailed, so kTargetFailed is the only exit
    // code this path can have.
    return ExitCode::kTargetFailed;
}

}  // namespace qelcli
