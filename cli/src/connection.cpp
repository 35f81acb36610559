#include "connection.h"

#include <cstring>

#include "requests.h"
#include "ui_texts.h"

namespace qelcli {
namespace {

constexpr uint32_t kFirmwareUpdateError = 15;  // writer status: firmware update error

std::string DeviceSerial(const SessionBlock& block) {
    return std::string(block.DeviceSerial, strnlen(block.DeviceSerial, sizeof block.DeviceSerial));
}

}  // namespace

Request StartRequest() {
    return RequestOf(kGangCli, RequestKind::kStart);  // the same for both writers
}

void Connection::Quit(const Outcome& last) {
    if (!session || last.exit == ExitCode::kLinkFailure) return;
    session->Command(RequestOf(kGangCli, RequestKind::kQuit));
}

std::variant<Connection, ExitCode> Connect(Context& context, std::string_view command,
                                           bool firmwareFaultAllowed) {
    auto choice = ChooseWriter(ListWriters(context.variant), context.writer, context.variant,
                               context.language);
    if (auto* fault = std::get_if<ChoiceFault>(&choice))
        return EndWithFailure(context, command, fault->exit, fault->text);

    Connection connection;
    connection.writer = std::get<WriterEntry>(choice);
    connection.scope = std::make_unique<WriterDirectoryScope>();
    if (auto error = connection.scope->Prepare(connection.writer)) {
        return EndWithFailure(
            context, command, ExitCode::kBadInput,
            Say(Text::kWriterDirFailed, context.language, {connection.writer.name, *error}));
    }

    Session::Options options;
    options.variant = &context.variant;
    options.language = context.language;
    options.timeout = context.timeout;
    connection.session = Session::Open(options);
    if (!connection.session) {
        return EndWithFailure(context, command, ExitCode::kLinkFailure,
                              Say(Text::kSessionOpenFailed, context.language, {"QelFlshOpen"}));
    }

    Session& session = *connection.session;
    if (Outcome reset = session.Reset(); !reset.ok())
        return EndWithOutcome(context, command, reset);
    session.RequestDeviceInformation();
    if (Outcome start = session.Command(StartRequest()); !start.ok()) {
        const bool firmwareFault =
            start.exit == ExitCode::kWriterRefused && start.code == kFirmwareUpdateError;
        if (!(firmwareFault && firmwareFaultAllowed)) {
            connection.Quit(start);
            return EndWithOutcome(context, command, start);
        }
        context.reporter.Note(start.text);
    }
    // The device information was read before the initialization ran.
    connection.scope->Remove();
    const std::string answered = DeviceSerial(session.Block());
    if (!connection.writer.serial.empty() && answered != connection.writer.serial) {
        connection.Quit(Outcome{});
        return EndWithFailure(
            context, command, ExitCode::kLinkFailure,
            Say(Text::kSerialMismatch, context.language, {answered, connection.writer.serial}));
    }
    return connection;
}

}  // namespace qelcli
