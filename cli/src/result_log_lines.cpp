/*
 * Writes one --log line per socket report from a single entry: the writer serial, image CRC and
 * default setting name are filled once, and each report overwrites the per-socket fields. A failed
 * append becomes a note and the loop carries on with the next report.
 */
#include "result_log_lines.h"

#include "commands/session_facts.h"
#include "layer.h"
#include "requests.h"
#include "result_log.h"
#include "ui_texts.h"

namespace qelcli {
namespace {

std::string DefaultSettingName(const SessionBlock& block) {
    const auto slot = DefaultSlot(block);
    if (!slot) return "";
    // The default slot's name is used only when a stored slot with that number is marked used;
    // otherwise the log gets an empty name.
    for (const StoredSlot& stored : StoredSlots(block))
        if (stored.slot == *slot && stored.used) return stored.settingName;
    return "";
}

}  // namespace

std::optional<uint32_t> StoredImageCrc(Context& context, Connection& connection) {
    Session& session = *connection.session;
    // The CRC is read from the session block only after the image-info request succeeded and
    // filled it.
    if (!session.Run(RequestOf(context.variant, RequestKind::kImageInfo)).ok()) return std::nullopt;
    return session.Block().ImageCrc;
}

void LogResults(Context& context, const Connection& connection, const std::string& command,
                const std::vector<SocketReport>& reports, std::optional<uint32_t> imageCrc) {
    if (!context.log) return;
    LogEntry entry;
    entry.writer = connection.writer.serial;
    entry.command = command;
    entry.imageCrc = imageCrc;
    entry.setting = DefaultSettingName(connection.session->Block());
    for (const SocketReport& report : reports) {
        entry.socket = report.socket;
        entry.ok = report.ok;
        entry.code = report.code;
        entry.serial = report.serial;
        entry.file = report.file;
        if (!context.log->Append(entry)) {
            context.reporter.Note(Say(
                Text::kLogWriteFailed, context.language,
                {context.log->Path(), std::to_string(report.socket), context.log->LastError()}));
        }
    }
}

}  // namespace qelcli
