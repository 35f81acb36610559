// firmware update: the writer's own firmware, or (gang writer, --units) its socket units'.
// The update's records end with success whatever happened; the writer's status tells.
#include "code_texts.h"
#include "commands.h"
#include "commands/request_inputs.h"
#include "commands/session_facts.h"
#include "commands/version_checks.h"
#include "connection.h"
#include "image_file.h"
#include "layer.h"
#include "requests.h"
#include "ui_texts.h"

namespace qelcli {
namespace {

// Loads one firmware image and, optionally, a template image, then connects and sends them through
// SendFirmware. SendFirmware fills the session block, runs the firmware request, and turns a
// failed run or a writer result other than 1 into the command's end. When socket-unit firmware is
// sent and NeedsTemplateFirmware calls for it, the template goes first, followed by a start
// request, before the real image. A last start request reads the versions back for the report. The
// two marker values choose the markerMode for LoadImageFile, and kGangTarget and kUnitTarget are
// the target values passed to FillFirmware.
constexpr uint32_t kSingleWriterMarker = 1;  // "apply": single writer or socket unit firmware
constexpr uint32_t kGangWriterMarker = 2;    // "applygang"
constexpr uint32_t kGangTarget = 1;
constexpr uint32_t kUnitTarget = 2;

// Sends one firmware image; nullopt when the writer took it, else the exit code (reported).
std::optional<ExitCode> SendFirmware(Context& context, std::string_view command,
                                     Connection& connection, const LoadedImage& image,
                                     uint32_t target) {
    Session& session = *connection.session;
    SessionBlock& block = session.Block();
    // The block is filled from the pointer HoldFirmware returns, limited to image.size bytes,
    // together with the target value.
    FillFirmware(block, std::span(session.HoldFirmware(image.bytes), image.size), target);
    Outcome outcome = session.Run(RequestOf(context.variant, RequestKind::kFirmware),
                                  TransferProgress(context.reporter, command));
    // Both failure branches close the connection before ending the command, so a caller must not
    // use the connection after a non-empty return.
    if (!outcome.ok()) {
        connection.Quit(outcome);
        return EndWithOutcome(context, command, outcome);
    }
    // A run can succeed while the writer still rejects the image. Only WriterResult 1 counts as
    // taken; any other value is reported with its number and its trimmed text, and is kept as the
    // failure's code.
    if (block.WriterResult != 1) {
        connection.Quit(outcome);
        const std::string text =
            Trimmed(WriterErrorText(block.WriterResult, context.language, context.variant.product));
        return EndWithFailure(
            context, command, ExitCode::kWriterRefused,
            Say(Text::kWriterRefused, context.language, {std::to_string(block.WriterResult), text}),
            block.WriterResult);
    }
    // On success the connection stays open, because the caller still runs further requests over
    // it.
    return std::nullopt;
}

}  // namespace

ExitCode RunFirmwareUpdate(Context& context, const std::string& file, bool units,
                           const std::string& templateFile) {
    constexpr const char* kCommand = "firmware update";
    const Language lang = context.language;
    // unitFirmware is true when --units is given or the writer is not a gang writer; only then is
    // the template check below made.
    const bool unitFirmware = units || !context.variant.gang;
    // Example: a gang writer without units gets marker 2; a gang writer with units, or any single
    // writer, gets marker 1.
    const uint32_t marker =
        context.variant.gang && !units ? kGangWriterMarker : kSingleWriterMarker;
    // Turns a load failure into the command's end with kBadInput and the loader's own code, so
    // callers only test for the ExitCode alternative.
    auto load = [&](const std::string& path) -> std::variant<LoadedImage, ExitCode> {
        auto loaded = LoadImageFile(path, marker, context.timeout, lang);
        if (auto* failure = std::get_if<LoadFailure>(&loaded))
            return EndWithFailure(context, kCommand, ExitCode::kBadInput,
                                  Say(Text::kImageLoadFailed, lang, {path, failure->text}),
                                  failure->code);
        return std::get<LoadedImage>(std::move(loaded));
    };
    // Both files are looked for before either is loaded: a missing template is told as such,
    // not after the firmware was read.
    for (const std::string& path : {file, templateFile}) {
        if (path.empty()) continue;
        if (auto exit = RequireInputFile(context, kCommand, path)) return *exit;
    }
    // The template is loaded only after the firmware loaded, so a bad firmware file ends the
    // command before the template is read.
    auto image = load(file);
    if (auto* exit = std::get_if<ExitCode>(&image)) return *exit;
    std::optional<LoadedImage> templateImage;
    if (!templateFile.empty()) {
        auto loaded = load(templateFile);
        if (auto* exit = std::get_if<ExitCode>(&loaded)) return *exit;
        templateImage = std::get<LoadedImage>(std::move(loaded));
    }

    auto connected = Connect(context, kCommand, true);
    if (auto* exit = std::get_if<ExitCode>(&connected)) return *exit;
    Connection& connection = std::get<Connection>(connected);
    Session& session = *connection.session;
    // A single writer, where units is false, is sent kGangTarget (1), the same value as a gang
    // writer's own firmware.
    const uint32_t target = units ? kUnitTarget : kGangTarget;
    const LoadedImage& firmware = std::get<LoadedImage>(image);

    // The check needs the block filled by connecting and the firmware's size. Without a template
    // file, the connection is closed with an empty outcome and the command fails as bad input.
    if (unitFirmware &&
        NeedsTemplateFirmware(session.Block(), context.variant.sockets, firmware.size)) {
        if (!templateImage) {
            connection.Quit(Outcome{});
            return EndWithFailure(context, kCommand, ExitCode::kBadInput,
                                  Say(Text::kFirmwareTemplateNeeded, lang));
        }
        if (auto exit = SendFirmware(context, kCommand, connection, *templateImage, target))
            return *exit;
        // If the start request after the template fails, the command ends with its outcome and the
        // real firmware is never sent.
        if (Outcome start = session.Run(StartRequest()); !start.ok()) {
            connection.Quit(start);
            return EndWithOutcome(context, kCommand, start);
        }
    }
    if (auto exit = SendFirmware(context, kCommand, connection, firmware, target)) return *exit;

    // Read the versions the writer reports now.
    Outcome start = session.Run(StartRequest());
    // The connection closes here whatever the start request returned; the fields below come from
    // the block the start answer left.
    connection.Quit(start);
    JsonObject fields;
    fields.Add("file", file).Add("target", units ? "units" : "writer").Add("size", firmware.size);
    // A link failure after the update is told with the restart text, and any other failure with
    // the outcome's own text. Both still end in success, without version fields.
    if (!start.ok()) {
        // The update itself was taken; what the writer says afterwards is for the operator.
        context.reporter.Note(
            start.exit == ExitCode::kLinkFailure ? Say(Text::kFirmwareRestart, lang) : start.text);
        return EndWithSuccess(context, kCommand, fields, Say(Text::kFirmwareUpdated, lang, {file}));
    }
    const SessionBlock& block = session.Block();
    std::string versions = WriterVersionText(block);
    fields.Add("firmware", versions);
    // Only a gang writer adds socket_versions: one entry per socket, in socket order, so the array
    // has context.variant.sockets entries.
    if (context.variant.gang) {
        auto json = JsonObject::Json::array();  // null where no unit is fitted
        for (unsigned i = 0; i < context.variant.sockets; ++i) {
            const SocketVersion v = SocketVersionOf(block, i);
            json.push_back(v.fitted ? JsonObject::Json(VersionText(v.major, v.minor)) : nullptr);
        }
        fields.Add("socket_versions", json);
    }
    return EndWithSuccess(context, kCommand, fields, Say(Text::kFirmwareUpdated, lang, {file}));
}

}  // namespace qelcli
