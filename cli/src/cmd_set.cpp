// set send / fetch / delete / default / list: the writer's setting slots. The ends of these
// transfers carry no status of their own, so each change is checked against the lists the
// writer reports afterwards.
#include <algorithm>
#include <cstring>

#include "code_texts.h"
#include "commands.h"
#include "commands/operator_file.h"
#include "commands/request_inputs.h"
#include "commands/session_facts.h"
#include "commands/setting_file.h"
#include "connection.h"
#include "file_texts.h"
#include "layer.h"
#include "output_check.h"
#include "requests.h"
#include "ui_texts.h"

namespace qelcli {
namespace {

// Searches the slots the block lists, in order, so a number listed twice gives its first entry.
// Gives nullopt when the writer lists no such slot.
std::optional<StoredSlot> SlotOf(const SessionBlock& block, unsigned slot) {
    for (const StoredSlot& stored : StoredSlots(block))
        if (stored.slot == slot) return stored;
    return std::nullopt;
}

// Runs `request`; on failure reports it, says goodbye to the writer and gives the exit code.
std::optional<ExitCode> RunOrEnd(Context& context, std::string_view command, Connection& connection,
                                 const Request& request, const RecordHandler& onRecord = {}) {
    Outcome outcome = connection.session->Run(request, onRecord);
    // nullopt means carry on. Callers return the exit code as it is, since the failure is already
    // reported and the connection already quit.
    if (outcome.ok()) return std::nullopt;
    connection.Quit(outcome);
    return EndWithOutcome(context, command, outcome);
}

// Makes `slot` the default and checks that the writer says so.
std::optional<ExitCode> MakeDefault(Context& context, std::string_view command,
                                    Connection& connection, unsigned slot) {
    SessionBlock& block = connection.session->Block();
    // The slot is filled into the block before the set request runs on it.
    FillDefaultSet(block, slot);
    if (auto exit = RunOrEnd(context, command, connection,
                             RequestOf(context.variant, RequestKind::kSetDefaultSet)))
        return exit;
    // The set request's end proves nothing. Only the default read back by the get request shows
    // whether the change took.
    if (auto exit = RunOrEnd(context, command, connection,
                             RequestOf(context.variant, RequestKind::kSetDefaultGet)))
        return exit;
    // DefaultSlot is optional. A writer with no default gives nullopt, which never equals slot and
    // is shown as "-" in the text.
    if (DefaultSlot(block) != slot) {
        connection.Quit(Outcome{});
        const auto now = DefaultSlot(block);
        return EndWithFailure(context, command, ExitCode::kWriterRefused,
                              Say(Text::kDefaultNotSet, context.language,
                                  {now ? std::to_string(*now) : "-", std::to_string(slot)}));
    }
    return std::nullopt;
}

// Reports one item per parameter file, then one per slot. Each item carries JSON fields and a text
// line. In the text line an unused slot shows the None label in place of its names.
void ReportLists(Context& context, const SessionBlock& block) {
    const Language lang = context.language;
    for (const StoredPrm& prm : StoredPrms(block)) {
        JsonObject fields;
        fields.Add("number", prm.number).Add("name", prm.name);
        context.reporter.Item("prm", fields,
                              std::string(TextOf(Text::kLabelParameterFiles, lang)) + "  " +
                                  std::to_string(prm.number) + "  " + prm.name);
    }
    const auto defaultSlot = DefaultSlot(block);
    for (const StoredSlot& slot : StoredSlots(block)) {
        // When no slot is the default, defaultSlot is nullopt and no slot is marked. The default
        // one gets " *  " in the text where the others get four blanks.
        const bool isDefault = defaultSlot == slot.slot;
        JsonObject fields;
        fields.Add("slot", slot.slot).Add("used", slot.used).Add("default", isDefault);
        fields.Add("setting", slot.settingName).Add("prm", slot.prmName);
        const std::string line = std::string(TextOf(Text::kLabelSlot, lang)) + " " +
                                 std::to_string(slot.slot) + (isDefault ? " *  " : "    ") +
                                 (slot.used ? slot.settingName + "  (" + slot.prmName + ")"
                                            : std::string(TextOf(Text::kLabelNone, lang)));
        context.reporter.Item("slot", fields, line);
    }
}

}  // namespace

ExitCode RunSetSend(Context& context, const std::string& path, unsigned slot, bool makeDefault) {
    constexpr const char* kCommand = "set send";
    if (auto exit = RequireInputFile(context, kCommand, path)) return *exit;
    auto read = ReadSettingFile(path);
    if (auto* fault = std::get_if<SettingFault>(&read))
        return EndWithFailure(context, kCommand, ExitCode::kBadInput,
                              SettingFaultText(*fault, path, context.language));
    const SettingFile& file = std::get<SettingFile>(read);
    // A setting made for the single writer is refused on the gang variant before any connection is
    // made.
    if (context.variant.gang && WriterOfSetting(file) == SettingWriter::kSingle)
        return EndWithFailure(context, kCommand, ExitCode::kBadInput,
                              Say(Text::kSettingForSingleWriter, context.language, {path}));

    auto connected = Connect(context, kCommand);
    if (auto* exit = std::get_if<ExitCode>(&connected)) return *exit;
    Connection& connection = std::get<Connection>(connected);
    SessionBlock& block = connection.session->Block();
    // The setting's parameter file must already be registered. It is looked up in the block as it
    // stands after connecting.
    if (!HasPrm(block, file.PrmNumber())) {
        connection.Quit(Outcome{});
        return EndWithFailure(context, kCommand, ExitCode::kBadInput,
                              Say(Text::kPrmMissingForSetting, context.language,
                                  {std::to_string(file.PrmNumber()), path}));
    }

    // The image and slot are filled into the block once, and both requests in the loop run on that
    // block.
    FillSetSend(block, file.image, slot);
    // Runs the send and then the start request. Either one failing ends the command with a store
    // outcome that points to set list, and the slot is checked only after both succeed.
    for (const Request& request :
         {RequestOf(context.variant, RequestKind::kSetSend), StartRequest()}) {
        const bool transfer = request.kind == RequestKind::kSetSend;
        Outcome outcome = connection.session->Run(
            request, transfer ? TransferProgress(context.reporter, kCommand) : RecordHandler{});
        if (outcome.ok()) continue;
        connection.Quit(outcome);
        return EndWithStoreOutcome(context, kCommand, outcome, "set list");
    }
    const auto stored = SlotOf(block, slot);
    // The writer's list may cut a long name short.
    if (!stored || !stored->used || stored->settingName.empty() ||
        !file.Name().starts_with(stored->settingName)) {
        connection.Quit(Outcome{});
        return EndWithFailure(
            context, kCommand, ExitCode::kWriterRefused,
            Say(Text::kSettingNotStored, context.language, {std::to_string(slot)}));
    }
    std::string summary =
        Say(Text::kSettingSent, context.language, {file.Name(), std::to_string(slot)});
    // The default is changed only when asked and when the slot is not already the default.
    // MakeDefault quits and reports on failure itself, so its exit code is returned unchanged.
    if (makeDefault && DefaultSlot(block) != slot) {
        if (auto exit = MakeDefault(context, kCommand, connection, slot)) return *exit;
        summary += " " + Say(Text::kDefaultSet, context.language, {std::to_string(slot)});
    }
    connection.Quit(Outcome{});
    JsonObject fields;
    fields.Add("file", path).Add("slot", slot).Add("name", file.Name());
    // Read from the block after any MakeDefault, so this is also true when the slot was the
    // default already.
    fields.Add("default", DefaultSlot(block) == slot);
    return EndWithSuccess(context, kCommand, fields, summary);
}

ExitCode RunSetFetch(Context& context, unsigned slot, const std::string& out) {
    constexpr const char* kCommand = "set fetch";
    // The output is checked before connecting, so a path that cannot be written costs no upload.
    if (auto fault = CheckOutputFile(out))
        return EndWithFailure(context, kCommand, ExitCode::kBadInput,
                              FileFaultText(*fault, context.language));
    auto connected = Connect(context, kCommand);
    if (auto* exit = std::get_if<ExitCode>(&connected)) return *exit;
    Connection& connection = std::get<Connection>(connected);
    SessionBlock& block = connection.session->Block();
    FillSetUpload(block, slot);
    if (auto exit = RunOrEnd(context, kCommand, connection,
                             RequestOf(context.variant, RequestKind::kSetUpload),
                             TransferProgress(context.reporter, kCommand)))
        return *exit;
    // The writer is left as soon as the upload is in the block. A failure to write the file is
    // then reported with the connection already closed.
    connection.Quit(Outcome{});
    if (auto fault = WriteOperatorFile(
            out, std::span<const uint8_t>(block.UploadedSetting, sizeof block.UploadedSetting))) {
        return EndWithFailure(context, kCommand, ExitCode::kBadInput,
                              FileFaultText(*fault, context.language));
    }
    JsonObject fields;
    fields.Add("slot", slot).Add("file", out);
    return EndWithSuccess(
        context, kCommand, fields,
        Say(Text::kSettingFetched, context.language, {std::to_string(slot), out}));
}

ExitCode RunSetDelete(Context& context, unsigned slot) {
    constexpr const char* kCommand = "set delete";
    auto connected = Connect(context, kCommand);
    if (auto* exit = std::get_if<ExitCode>(&connected)) return *exit;
    Connection& connection = std::get<Connection>(connected);
    SessionBlock& block = connection.session->Block();
    FillSetDelete(block, slot);
    // A failed request ends the command here. A request that succeeds may still carry the gang
    // writer's refusal, which is checked next.
    if (auto exit = RunOrEnd(context, kCommand, connection,
                             RequestOf(context.variant, RequestKind::kSetDelete)))
        return *exit;
    // The gang writer's refusal is left in WriterResult, not in the record.
    if (block.WriterResult != 1) {
        connection.Quit(Outcome{});
        return EndWithFailure(context, kCommand, ExitCode::kWriterRefused,
                              Say(Text::kWriterRefused, context.language,
                                  {std::to_string(block.WriterResult),
                                   Trimmed(WriterErrorText(block.WriterResult, context.language,
                                                           context.variant.product))}),
                              block.WriterResult);
    }
    // The start request runs after the delete so that the slot list can be checked. A slot still
    // marked used means the delete did not take.
    if (auto exit = RunOrEnd(context, kCommand, connection, StartRequest())) return *exit;
    connection.Quit(Outcome{});
    // A slot missing from the list altogether counts as deleted.
    if (const auto stored = SlotOf(block, slot); stored && stored->used) {
        return EndWithFailure(
            context, kCommand, ExitCode::kWriterRefused,
            Say(Text::kSettingNotDeleted, context.language, {std::to_string(slot)}));
    }
    JsonObject fields;
    fields.Add("slot", slot);
    return EndWithSuccess(context, kCommand, fields,
                          Say(Text::kSettingDeleted, context.language, {std::to_string(slot)}));
}

ExitCode RunSetDefault(Context& context, unsigned slot) {
    constexpr const char* kCommand = "set default";
    auto connected = Connect(context, kCommand);
    if (auto* exit = std::get_if<ExitCode>(&connected)) return *exit;
    Connection& connection = std::get<Connection>(connected);
    JsonObject fields;
    fields.Add("slot", slot);
    // When the slot is already the default, no request is sent and the result says changed false.
    if (DefaultSlot(connection.session->Block()) == slot) {
        connection.Quit(Outcome{});
        fields.Add("changed", false);
        return EndWithSuccess(context, kCommand, fields,
                              Say(Text::kAlreadyDefault, context.language, {std::to_string(slot)}));
    }
    if (auto exit = MakeDefault(context, kCommand, connection, slot)) return *exit;
    connection.Quit(Outcome{});
    fields.Add("changed", true);
    return EndWithSuccess(context, kCommand, fields,
                          Say(Text::kDefaultSet, context.language, {std::to_string(slot)}));
}

ExitCode RunSetList(Context& context) {
    constexpr const char* kCommand = "set list";
    auto connected = Connect(context, kCommand);
    if (auto* exit = std::get_if<ExitCode>(&connected)) return *exit;
    Connection& connection = std::get<Connection>(connected);
    // Quits straight after connecting. The lists reported are the ones read while connecting, and
    // the block is still read after Quit.
    connection.Quit(Outcome{});
    const SessionBlock& block = connection.session->Block();
    ReportLists(context, block);
    JsonObject fields;
    const auto defaultSlot = DefaultSlot(block);
    // The JSON result always carries default_slot, and it is null when no slot is the default.
    if (defaultSlot)
        fields.Add("default_slot", *defaultSlot);
    else
        fields.AddNull("default_slot");
    return EndWithSuccess(context, kCommand, fields, "");
}

}  // namespace qelcli
