// info: what the writer is and holds, read by the initialization, the build-number request and
// the stored image's information.
#include <cstdio>

#include "commands.h"
#include "commands/hex_text.h"
#include "commands/session_facts.h"
#include "connection.h"
#include "layer.h"
#include "requests.h"
#include "text_width.h"
#include "ui_texts.h"

namespace qelcli {
namespace {

// Builds the info report from three reads: the initialization done by Connect, the build-number
// request, and, when there is an image to ask about, the stored image's information. All values
// come from the session block after those requests. Lines collects the text form as label-padded
// rows, while a JsonObject collects the same facts, and AddSockets and AddStoredFiles add their
// parts to both. The report goes out as one info item, after which the command ends with empty
// fields and text.
constexpr const char* kCommand = "info";
constexpr uint32_t kNoSetting = 6;  // writer status: no such setting slot
constexpr uint32_t kNoHexData = 8;  // writer status: no image stored

// Labels are padded to kLabelWidth (20) columns. More adds a continuation row whose value starts
// in the same column, for lists under one label.
struct Lines {
    std::string text;
    static constexpr size_t kLabelWidth = 20;
    void Add(std::string_view label, const std::string& value) {
        text += PadRight(label, kLabelWidth) + value + "\n";
    }
    void More(const std::string& value) { text += std::string(kLabelWidth, ' ') + value + "\n"; }
};

// Adds one JSON entry per socket, numbered from 1, and one text row holding all sockets separated
// by two spaces, such as "1:<version> (<build>)  2:<not fitted>". The bracketed build value
// appears only on a gang writer, for a fitted socket without fault. A faulty socket shows the
// fault label in the text, though its JSON entry still carries its version.
void AddSockets(const Context& context, const SessionBlock& block, JsonObject& fields,
                Lines& lines) {
    std::vector<JsonObject> json;
    std::string shown;
    for (unsigned i = 0; i < context.variant.sockets; ++i) {
        const SocketVersion v = SocketVersionOf(block, i);
        JsonObject socket;
        socket.Add("socket", i + 1).Add("fitted", v.fitted).Add("fault", v.fault);
        if (v.fitted) {
            socket.Add("version", VersionText(v.major, v.minor));
            if (context.variant.gang) socket.Add("build", uint32_t(block.SocketValues[i]));
        }
        json.push_back(socket);
        std::string state = !v.fitted ? std::string(TextOf(Text::kLabelNotFitted, context.language))
                            : v.fault ? std::string(TextOf(Text::kLabelFault, context.language))
                                      : VersionText(v.major, v.minor);
        if (v.fitted && !v.fault && context.variant.gang)
            state += " (" + std::to_string(block.SocketValues[i]) + ")";
        shown += (shown.empty() ? "" : "  ") + std::to_string(i + 1) + ":" + state;
    }
    fields.Add("sockets", json);
    lines.Add(TextOf(Text::kLabelSocketVersions, context.language), shown);
}

// Adds the default slot, the stored PRM files and the setting slots. The first PRM or slot row
// carries the label, and later ones are continuation rows. An empty PRM list shows the None label,
// while an empty slot list adds no text row at all and an empty slots array.
void AddStoredFiles(const Context& context, const SessionBlock& block, JsonObject& fields,
                    Lines& lines) {
    const Language lang = context.language;
    const auto defaultSlot = DefaultSlot(block);
    if (defaultSlot)
        fields.Add("default_slot", *defaultSlot);
    else
        fields.AddNull("default_slot");
    lines.Add(
        TextOf(Text::kLabelDefaultSlot, lang),
        defaultSlot ? std::to_string(*defaultSlot) : std::string(TextOf(Text::kLabelNone, lang)));

    std::vector<JsonObject> prms;
    const auto stored = StoredPrms(block);
    for (size_t i = 0; i < stored.size(); ++i) {
        prms.push_back(JsonObject().Add("number", stored[i].number).Add("name", stored[i].name));
        const std::string line = std::to_string(stored[i].number) + "  " + stored[i].name;
        if (i == 0)
            lines.Add(TextOf(Text::kLabelParameterFiles, lang), line);
        else
            lines.More(line);
    }
    if (stored.empty())
        lines.Add(TextOf(Text::kLabelParameterFiles, lang),
                  std::string(TextOf(Text::kLabelNone, lang)));
    fields.Add("prm_files", prms);

    std::vector<JsonObject> slots;
    bool first = true;
    for (const StoredSlot& slot : StoredSlots(block)) {
        const bool isDefault = defaultSlot && *defaultSlot == slot.slot;
        JsonObject json;
        json.Add("slot", slot.slot).Add("used", slot.used).Add("default", isDefault);
        json.Add("setting", slot.settingName).Add("prm", slot.prmName);
        slots.push_back(json);
        // The default slot is marked with * after its number; unused slots show the None label
        // instead of setting and PRM names.
        const std::string line = std::to_string(slot.slot) + (isDefault ? "* " : "  ") +
                                 (slot.used ? slot.settingName + "  (" + slot.prmName + ")"
                                            : std::string(TextOf(Text::kLabelNone, lang)));
        if (first)
            lines.Add(TextOf(Text::kLabelSettingSlots, lang), line);
        else
            lines.More(line);
        first = false;
    }
    fields.Add("slots", slots);
}

}  // namespace

ExitCode RunInfo(Context& context) {
    // A writer with a faulty socket unit still shows its state, the fault included.
    auto connected = Connect(context, kCommand, true);
    if (auto* exit = std::get_if<ExitCode>(&connected)) return *exit;
    Connection& connection = std::get<Connection>(connected);
    Session& session = *connection.session;

    // A failed build-number request ends the command before anything is reported.
    Outcome build = session.Run(RequestOf(context.variant, RequestKind::kBuildNumber));
    if (!build.ok()) {
        connection.Quit(build);
        return EndWithOutcome(context, kCommand, build);
    }
    // The gang writer keeps its images per setting slot: without a default slot there is no
    // image to ask about.
    const bool askImage = !context.variant.gang || DefaultSlot(session.Block()).has_value();
    // When the image is not asked for, image stays a default Outcome and noImage is already true.
    Outcome image =
        askImage ? session.Run(RequestOf(context.variant, RequestKind::kImageInfo)) : Outcome{};
    // Writer status 8 or 6 on the info request means there is nothing to show, not a failure; any
    // other refusal or failed run ends the command.
    const bool noImage = !askImage || (image.exit == ExitCode::kWriterRefused &&
                                       (image.code == kNoHexData || image.code == kNoSetting));
    if (!image.ok() && !noImage) {
        connection.Quit(image);
        return EndWithOutcome(context, kCommand, image);
    }
    connection.Quit(image);

    const SessionBlock& block = session.Block();
    const Language lang = context.language;
    JsonObject fields;
    Lines lines;
    const std::string serial = FieldText(block.DeviceSerial, sizeof block.DeviceSerial);
    const std::string ident = FieldText(block.WriterIdent, sizeof block.WriterIdent);
    fields.Add("writer", connection.writer.name).Add("kind", KindWord(connection.writer.kind));
    fields.Add("description", connection.writer.description).Add("serial", serial);
    fields.Add("identification", ident).Add("firmware", WriterVersionText(block));
    fields.Add("build", uint32_t(block.BuildNumber));
    lines.Add(TextOf(Text::kLabelWriter, lang), connection.writer.name + " (" +
                                                    KindWord(connection.writer.kind) + ", \"" +
                                                    connection.writer.description + "\")");
    lines.Add(TextOf(Text::kLabelSerialNumber, lang), serial);
    lines.Add(TextOf(Text::kLabelIdentification, lang), ident);
    lines.Add(TextOf(Text::kLabelFirmware, lang), WriterVersionText(block));
    lines.Add(TextOf(Text::kLabelBuildNumber, lang), std::to_string(block.BuildNumber));
    AddSockets(context, block, fields, lines);
    AddStoredFiles(context, block, fields, lines);

    if (noImage) {
        fields.AddNull("image");
        lines.Add(TextOf(Text::kLabelStoredImage, lang),
                  std::string(TextOf(Text::kLabelNone, lang)));
    } else {
        const std::string name = FieldText(block.StoredImageName, sizeof block.StoredImageName);
        // The timestamp keeps the field's full width as raw bytes, unlike the name, which goes
        // through FieldText.
        const std::string stamp(block.ImageTimestamp, sizeof block.ImageTimestamp);
        JsonObject imageJson;
        imageJson.Add("name", name).Add("timestamp", stamp).Add("crc", Hex32(block.ImageCrc));
        fields.Add("image", imageJson);
        lines.Add(TextOf(Text::kLabelStoredImage, lang),
                  name + "  " + stamp + "  CRC " + Hex32(block.ImageCrc));
    }
    // The OK and NG counters are shown only for a single writer.
    if (!context.variant.gang) {
        fields.Add("ok_count", block.LogCounters[0]).Add("ng_count", block.LogCounters[1]);
        lines.Add(TextOf(Text::kLabelOkCount, lang), std::to_string(block.LogCounters[0]));
        lines.Add(TextOf(Text::kLabelNgCount, lang), std::to_string(block.LogCounters[1]));
    }
    // Drops the newline after the last row, since each Add and More ends its row with one.
    if (!lines.text.empty()) lines.text.pop_back();
    context.reporter.Item("info", fields, lines.text);
    return EndWithSuccess(context, kCommand, {}, "");
}

}  // namespace qelcli
