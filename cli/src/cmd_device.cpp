// Device commands: blank check, erase, program, verify, EPV (also with serial numbers),
// security, device checksum and signature. Each starts the work in the writer; the progress
// poll follows every chosen socket to its end, and the result is judged per socket.
#include "commands.h"
#include "commands/session_facts.h"
#include "connection.h"
#include "layer.h"
#include "socket_results.h"
#include "ui_texts.h"

namespace qelcli {
namespace {

struct DeviceRow {
    DeviceCommand command;
    const char* name;
    uint32_t number;  // the application's request number, also the completion tag
    uint32_t state;
    uint32_t (*post)(SessionBlock*);
    ResultExtra extra;
};

constexpr DeviceRow kDeviceRows[] = {
    {DeviceCommand::kBlank, "blank", 1, QelSEQ_BLANK,
     [](SessionBlock* s) { return QelFlshBlnk(s, 0); }, ResultExtra::kNone},
    {DeviceCommand::kErase, "erase", 2, QelSEQ_ERASE,
     [](SessionBlock* s) { return QelFlshErase(s, 0, 0, 0); }, ResultExtra::kNone},
    {DeviceCommand::kProgram, "program", 3, QelSEQ_PROGRAM,
     [](SessionBlock* s) { return QelFlshProgram(s, 0); }, ResultExtra::kNone},
    {DeviceCommand::kVerify, "verify", 4, QelSEQ_VERIFY,
     [](SessionBlock* s) { return QelFlshVerify(s, 0); }, ResultExtra::kNone},
    {DeviceCommand::kSecurity, "security", 5, QelSEQ_SECURITY,
     [](SessionBlock* s) { return QelFlshSecurity(s, 0); }, ResultExtra::kSecurity},
    {DeviceCommand::kChecksum, "device-checksum", 7, QelSEQ_FLASHCHECKSUM,
     [](SessionBlock* s) { return QelFlashCheckSum(s, 0); }, ResultExtra::kChecksum},
    {DeviceCommand::kEpv, "epv", 8, QelSEQ_EPV, [](SessionBlock* s) { return QelFlshEPV(s, 0); },
     ResultExtra::kNone},
    {DeviceCommand::kSignature, "signature", 10, QelSEQ_SIGNATURE,
     [](SessionBlock* s) { return QelFlshSigread(s, 0); }, ResultExtra::kSignature},
};

// The serial-number EPV replaces the EPV when --serial is given.
constexpr DeviceRow kSerialEpvRow = {DeviceCommand::kEpv,
                                     "epv",
                                     9,
                                     QelSEQ_EXPEPV,
                                     [](SessionBlock* s) { return QelFlshEXPEPV(s, 0); },
                                     ResultExtra::kNone};

const DeviceRow& RowOf(DeviceCommand command, bool serial) {
    if (command == DeviceCommand::kEpv && serial) return kSerialEpvRow;
    for (const DeviceRow& row : kDeviceRows)
        if (row.command == command) return row;
    return kDeviceRows[0];
}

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
            return Say(Text::kSerialDataIllegal, language, {fault.part, "1/2/4/8"});
        default:
            return Say(Text::kSerialSyntax, language, {text});
    }
}

// The chosen sockets among the fitted ones; a chosen socket that is not fitted is a fault.
std::variant<SocketSet, std::string> ChosenSockets(const std::string& text, const SocketSet& fitted,
                                                   const CliVariant& variant, Language language) {
    auto parsed = ParseSocketList(text, variant.sockets);
    if (auto* reason = std::get_if<std::string>(&parsed))
        return Say(Text::kBadSocketList, language, {text, *reason});
    SocketSet chosen = std::get<SocketSet>(parsed);
    if (text == "all") return chosen & fitted;
    for (unsigned i = 0; i < variant.sockets; ++i) {
        if (chosen.test(i) && !fitted.test(i))
            return Say(Text::kSocketNotFitted, language,
                       {std::to_string(i + 1), SocketListText(fitted)});
    }
    return chosen;
}

void ArmSerialNumbers(SessionBlock& block, const SerialPlan& plan, const CliVariant& variant) {
    block.SerialStart = plan.address;
    block.SerialKind = plan.size;
    if (!variant.gang) {
        block.SerialValue = uint32_t(plan.start);
        return;
    }
    // First word high, second word low: the writer stores the low SIZE bytes of the pair.
    for (unsigned i = 0; i < QelSOCKETS; ++i) {
        const uint64_t value = SocketSerial(plan, i);
        block.SocketSerials[i][0] = uint32_t(value >> 32);
        block.SocketSerials[i][1] = uint32_t(value);
    }
}

}  // namespace

ExitCode RunDeviceCommand(Context& context, DeviceCommand command, const DeviceOptions& options) {
    const DeviceRow& row = RowOf(command, options.serial.has_value());
    const std::string name = row.name;
    const Language lang = context.language;

    std::optional<SerialPlan> serial;
    if (options.serial) {
        auto parsed = ParseSerial(*options.serial, context.variant, lang);
        if (auto* reason = std::get_if<std::string>(&parsed))
            return EndWithFailure(context, name, ExitCode::kBadInput, *reason);
        serial = std::get<SerialPlan>(parsed);
    }
    // The socket list is checked before the writer is touched, and again against its sockets.
    if (auto parsed = ParseSocketList(options.sockets, context.variant.sockets);
        std::holds_alternative<std::string>(parsed)) {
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
    auto chosenOrFault = ChosenSockets(options.sockets, fitted, context.variant, lang);
    if (auto* reason = std::get_if<std::string>(&chosenOrFault)) {
        connection.Quit(Outcome{});
        return EndWithFailure(context, name, ExitCode::kBadInput, *reason);
    }
    const SocketSet chosen = std::get<SocketSet>(chosenOrFault);
    if (chosen.none()) {
        connection.Quit(Outcome{});
        return EndWithFailure(context, name, ExitCode::kBadInput, Say(Text::kNoSocketChosen, lang));
    }
    if (serial) {
        // The whole number must lie inside the operation range of the default setting file.
        const uint32_t limit = ImageLe32(block.SettingImage, 212);
        const uint64_t last = uint64_t(serial->address) + serial->size - 1;
        if (last > limit) {
            connection.Quit(Outcome{});
            char hex[3][16];
            std::snprintf(hex[0], sizeof hex[0], "%X", serial->address);
            std::snprintf(hex[1], sizeof hex[1], "%u", serial->size);
            std::snprintf(hex[2], sizeof hex[2], "%X", limit);
            return EndWithFailure(context, name, ExitCode::kBadInput,
                                  Say(Text::kSerialAddressIllegal, lang, {hex[0], hex[1], hex[2]}));
        }
        ArmSerialNumbers(block, *serial, context.variant);
    }
    if (context.variant.gang && chosen != fitted)
        context.reporter.Note(Say(Text::kSocketsFollowedOnly, lang));

    for (unsigned i = 0; i < QelSOCKETS; ++i) block.SocketEnabled[i] = chosen.test(i) ? 1 : 0;
    Request request;
    request.name = name;
    request.number = row.number;
    request.state = row.state;
    request.post = row.post;
    request.device = true;
    ProgressFollower follower(context.reporter, name, context.variant, chosen);
    Outcome outcome = session.Run(request, [&](const Record& record) {
        if (record.seq == QelSEQ_PROGRESS) follower.OnPollRecord(block, record.val);
    });
    connection.Quit(outcome);

    // Socket results exist only when the poll ran to its end.
    const bool polled = outcome.ok() || outcome.exit == ExitCode::kTargetFailed;
    if (!polled) return EndWithOutcome(context, name, outcome);

    ResultInput input{&context.variant, lang, chosen, row.extra, serial};
    const auto reports = SocketResults(block, input);
    unsigned ng = 0;
    for (const SocketReport& report : reports) {
        context.reporter.Socket(name, report);
        if (!report.ok) ++ng;
    }
    JsonObject fields;
    fields.Add("sockets", SocketListText(chosen)).Add("ok", uint32_t(reports.size() - ng));
    fields.Add("ng", ng);
    if (serial) {
        if (auto last = LastActiveSocket(block, context.variant.sockets))
            fields.Add("next_serial",
                       SerialText(NextSerial(*serial, SocketSerial(*serial, *last)), serial->size));
    }
    if (ng == 0 && outcome.ok()) {
        return EndWithSuccess(context, name, fields,
                              Say(Text::kSocketsOk, lang, {name, std::to_string(reports.size())}));
    }
    if (!outcome.ok()) {
        FailureReport failure{outcome.exit, outcome.code, outcome.title, outcome.text};
        context.reporter.Failure(name, failure);
    }
    context.reporter.Result(
        name, ExitCode::kTargetFailed, fields,
        Say(Text::kSocketsNg, lang, {name, std::to_string(ng), std::to_string(reports.size())}));
    return ExitCode::kTargetFailed;
}

}  // namespace qelcli
