/*
 * Brings a writer to a usable state for one command: choose it, open a Session on its library
 * name, reset, request the device information, then send the start request. Each failure on that
 * path is reported there and returned as its exit code, so a returned Connection holds a started
 * session; Quit ends it on the writer's side.
 */
#include "connection.h"

#include <cstring>

#include "requests.h"
#include "ui_texts.h"

namespace qelcli {
namespace {

constexpr uint32_t kFirmwareUpdateError = 15;  // writer status: firmware update error

constexpr uint8_t kSocketFaultByte = 0xEE;

// The sockets whose start value carries the fault mark, as "3" or "3, 5"; empty when none.
std::string FaultySockets(const SessionBlock& block, uint32_t sockets) {
    // Looks only up to the smaller of `sockets` and QelSOCKETS, and only at each start value's
    // first two bytes; numbering from 1, flagged entries 2 and 4 give "3, 5".
    std::string list;
    for (uint32_t i = 0; i < sockets && i < QelSOCKETS; ++i) {
        uint8_t bytes[2];
        std::memcpy(bytes, &block.SocketVersions[i], sizeof bytes);
        if (bytes[0] != kSocketFaultByte && bytes[1] != kSocketFaultByte) continue;
        if (!list.empty()) list += ", ";
        list += std::to_string(i + 1);
    }
    return list;
}

// strnlen keeps a serial that fills the field without a terminating zero inside the field's size.
std::string DeviceSerial(const SessionBlock& block) {
    return std::string(block.DeviceSerial, strnlen(block.DeviceSerial, sizeof block.DeviceSerial));
}

}  // namespace

Request StartRequest() {
    return RequestOf(kGangCli, RequestKind::kStart);  // the same for both writers
}

void Connection::Quit(const Outcome& last) {
    // A refused or failed last outcome still sends the quit request; only a missing session or a
    // link failure skips it.
    if (!session || last.exit == ExitCode::kLinkFailure) return;
    session->Command(RequestOf(kGangCli, RequestKind::kQuit));
}

std::variant<Connection, ExitCode> Connect(Context& context, std::string_view command,
                                           bool firmwareFaultAllowed) {
    // A writer already fixed in the context is used as it is; otherwise the listed writers go to
    // ChooseWriter with the operator's name and variant.
    auto choice = context.chosen ? std::variant<WriterEntry, ChoiceFault>(*context.chosen)
                                 : ChooseWriter(ListWriters(), context.writer, context.variant,
                                                context.language);
    if (auto* fault = std::get_if<ChoiceFault>(&choice))
        return EndWithFailure(context, command, fault->exit, fault->text);

    Connection connection;
    connection.writer = std::get<WriterEntry>(choice);

    Session::Options options;
    options.variant = &context.variant;
    options.language = context.language;
    options.timeout = context.timeout;
    options.writer = connection.writer.libraryName;
    // The callback holds a reference to the context's reporter, so the context must outlive the
    // session.
    options.note = [&reporter = context.reporter](const std::string& text) { reporter.Note(text); };
    connection.session = Session::Open(options);
    if (!connection.session) {
        return EndWithFailure(context, command, ExitCode::kLinkFailure,
                              Say(Text::kSessionOpenFailed, context.language, {"QelFlshOpen"}));
    }

    Session& session = *connection.session;
    if (Outcome reset = session.Reset(); !reset.ok()) {
        // The library found no writer of that name: the name is what is wrong.
        if (!context.writer.empty() && reset.code == QelERR_NO_WRITER) {
            reset.exit = ExitCode::kBadInput;
            reset.text = Say(Text::kWriterUnknown, context.language,
                             {context.variant.product, context.writer, context.variant.program});
        }
        return EndWithOutcome(context, command, reset);
    }
    session.RequestDeviceInformation();
    if (Outcome start = session.Command(StartRequest()); !start.ok()) {
        // Only a refusal with the firmware-update status counts; sockets are named for gang
        // variants only, and with none flagged the writer's own text stays.
        const bool firmwareFault =
            start.exit == ExitCode::kWriterRefused && start.code == kFirmwareUpdateError;
        // The gang writer reports a faulty socket unit with the firmware-update error: name it.
        const std::string faulty = context.variant.gang && firmwareFault
                                       ? FaultySockets(session.Block(), context.variant.sockets)
                                       : std::string();
        if (!faulty.empty()) {
            start.text = Say(Text::kSocketFault, context.language,
                             {faulty, start.text, context.variant.program});
        }
        // Where allowed, the fault becomes a note and the connection goes on; any other start
        // failure quits the writer first.
        if (!(firmwareFault && firmwareFaultAllowed)) {
            connection.Quit(start);
            return EndWithOutcome(context, command, start);
        }
        context.reporter.Note(start.text);
    }
    // The device information was read before the initialization ran.
    const std::string answered = DeviceSerial(session.Block());
    // A serial already known from the writer list wins over the device's answer.
    if (connection.writer.serial.empty()) connection.writer.serial = answered;
    return connection;
}

}  // namespace qelcli
