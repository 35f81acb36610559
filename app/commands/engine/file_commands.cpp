/*
 * Runs the window's parameter file, setting file and log history commands. Each command asks the
 * operator through the dialogs and boxes, reads and checks the file, fills the session, and sends
 * the request through the engine. Finished is called as each request completes and chains what
 * follows: a start after a parameter or setting send, the set-up lists or log information after a
 * start's own chain, the fetched file written to disk, and a log clear after the log dialog. The
 * member flags carry this intent from a command to Finished. They are set before the send and
 * consumed at the next completion.
 */
#include "file_commands.h"

#include <commands/log_history.h>
#include <commands/operator_file.h>
#include <commands/parameter_file.h>
#include <commands/request_inputs.h>
#include <commands/session_facts.h>
#include <commands/setting_file.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <utility>

#include "file_texts.h"
#include "session_engine.h"

namespace qelshell {
namespace {

using qel::commands::RequestKind;
using qel::setup::SetupText;

constexpr size_t kSettingPrmNumber = 6;  // the parameter-file number inside a setting image

// How a refused parameter image is told: its text and trace line.
struct PrmRefusal {
    SetupText fault;
    FileText text;
    const char* trace;
};

// A parameter fault whose set-up text is not listed here gets the generic not-readable message
// instead.
constexpr PrmRefusal kPrmRefusals[] = {
    {SetupText::kImageCrcMismatch, FileText::PrmChecksum, "ParameterFile Check sum Error"},
    {SetupText::kImageVersionUnsupported, FileText::PrmVersion, "ParameterFile Version Error"},
};

// How a setting file the layer refused is told.
struct SettingRefusal {
    qel::commands::SettingFault::Kind kind;
    FileText text;
    const char* trace;
};

// A row with a null trace shows its box without a trace line. Only kTooNew traces, and only
// kTooNew gets a warning icon rather than an error icon.
constexpr SettingRefusal kSettingRefusals[] = {
    {qel::commands::SettingFault::Kind::kTooNew, FileText::SetVersion, "SettingFile Version Error"},
    {qel::commands::SettingFault::Kind::kWrongSize, FileText::SetWrongSize, nullptr},
    {qel::commands::SettingFault::Kind::kNotSetting, FileText::SetNotSetting, nullptr},
    {qel::commands::SettingFault::Kind::kCannotRead, FileText::SetCannotRead, nullptr},
};

// A path shorter than three characters is refused before compare is called, since a start position
// past the end would make compare throw.
bool EndsWithPrs(const std::string& path) {
    // Compared exactly, as the writer's tools name them: "abc.PRS" is refused.
    return path.size() >= 3 && path.compare(path.size() - 3, 3, "prs") == 0;
}

}  // namespace

std::string WithSetExtension(const std::string& path) {
    // nameStart is just after the last '/', so a dot in a folder name is ignored. For example,
    // "a.b/c" becomes "a.b/c.set", "dir/x.txt" becomes "dir/x.set", and "x." becomes "x.set".
    const size_t nameStart =
        path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1;
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart) return path + ".set";
    return path.substr(0, dot + 1) + "set";
}

FileCommands::FileCommands(const ShellVariant& variant, Language language, SessionEngine& engine,
                           MessageBoxes& boxes, FileDialogs& dialogs)
    : variant_(variant), language_(language), engine_(engine), boxes_(boxes), dialogs_(&dialogs) {}

// Every box from Show carries the product name as its caption.
void FileCommands::Show(BoxIcon icon, const std::string& text) {
    boxes_.Show(icon, variant_.product, text);
}

void FileCommands::RegisterParameterFile() {
    SessionBlock* session = engine_.Session();
    if (!session) return engine_.Send(RequestKind::kPrmSend);  // tells the operator
    engine_.ClearDisplay();
    engine_.TraceLine(">>COMMAND: PRM Send Command");
    const FileChoice choice{TextOf(FileText::PrmFilter, language_), "*.prs", ""};
    std::optional<std::string> path;
    // The dialog reopens after each warning until a name ending in "prs" is chosen, or until a
    // cancel leaves path empty.
    while ((path = dialogs_->OpenFile(choice)) && !EndsWithPrs(*path)) {
        boxes_.Show(BoxIcon::Error, "Warning", TextOf(FileText::PrmChoose, language_));
    }
    if (!path) return;
    const std::string caption =
        FormatText(TextOf(FileText::PrmRegisterCaption, language_), variant_.product);
    if (!boxes_.Confirm(
            BoxIcon::Question, caption,
            FormatText(TextOf(FileText::PrmRegisterQuestion, language_), path->c_str()))) {
        return;
    }
    engine_.TraceLine(">> ParameterFile Reading....");
    auto read = qel::commands::ReadParameterFile(*path);
    // Only a fault carrying a set-up fault whose text is listed in kPrmRefusals gets its specific
    // message and trace.
    if (auto* fault = std::get_if<qel::commands::ParameterFault>(&read)) {
        for (const PrmRefusal& refusal : kPrmRefusals) {
            if (fault->setupFault && fault->setupFault->text == refusal.fault) {
                Show(BoxIcon::Warning, TextOf(refusal.text, language_));
                engine_.TraceLine(refusal.trace);
                return;
            }
        }
        engine_.TraceLine("ParameterFile Read Error");
        Show(BoxIcon::Warning,
             FormatText(TextOf(FileText::PrmNotReadable, language_), path->c_str()));
        return;
    }
    const auto& file = std::get<qel::commands::ParameterFile>(read);
    engine_.TraceLine("Success Read ParameterFile.");
    // The flag is reset before the overwrite check, so it reflects only this file.
    reRegister_ = false;
    if (qel::commands::HasPrm(*session, file.Number())) {
        if (!boxes_.Confirm(BoxIcon::Question, caption,
                            FormatText(TextOf(FileText::PrmOverwriteQuestion, language_),
                                       file.Name().c_str()))) {
            return;
        }
        // The flag is set only when the parameter file being overwritten is the one whose number
        // the setting image holds at kSettingPrmNumber. Finished then turns it into the set-up
        // chain after the start.
        reRegister_ =
            file.Number() == qel::commands::ImageLe32(session->SettingImage, kSettingPrmNumber);
    }
    // The session is filled only after every question was answered, so a cancel or refusal leaves
    // it untouched.
    qel::commands::FillPrmSend(*session, *file.record);
    engine_.Send(RequestKind::kPrmSend);
}

StoredSetInputs StoredSetInputsOf(const SessionBlock& session, StoredSetMode mode) {
    StoredSetInputs inputs;
    inputs.mode = mode;
    for (const qel::commands::StoredSlot& slot : qel::commands::StoredSlots(session)) {
        // Slots outside 1..kStoredSetRows are skipped so the row index stays in range. An unused
        // slot keeps its setting name but shows no parameter name.
        if (slot.slot < 1 || slot.slot > kStoredSetRows) continue;
        inputs.rows[slot.slot - 1] = {slot.settingName, slot.used ? slot.prmName : std::string()};
    }
    for (const qel::commands::StoredPrm& prm : qel::commands::StoredPrms(session)) {
        inputs.prmNames.push_back(prm.name);
    }
    inputs.defaultExists = session.DefaultSetPresent != 0;
    inputs.defaultNumber = session.DefaultSetNumber;
    // Nothing is preselected (0) unless the writer marks its default setting valid.
    inputs.preselect = session.DefaultSetValid ? session.DefaultSetNumber : 0;
    return inputs;
}

void FileCommands::DownloadSetting() {
    SessionBlock* session = engine_.Session();
    if (!session) return engine_.Send(RequestKind::kSetSend);
    engine_.ClearDisplay();
    const FileChoice choice{TextOf(FileText::SetFilter, language_), "*.set", ""};
    std::string path;
    // The loop repeats until the chosen name, forced to .set, exists. When the file is missing,
    // answering No to the continue question ends the command.
    for (;;) {
        auto chosen = dialogs_->OpenFile(choice);
        if (!chosen) return;
        path = WithSetExtension(*chosen);
        // The error_code overload keeps exists from throwing, and an error counts as a missing
        // file.
        std::error_code error;
        if (std::filesystem::exists(path, error)) break;
        if (!boxes_.Confirm(BoxIcon::Question, TextOf(FileText::SetMissingCaption, language_),
                            TextOf(FileText::SetMissingQuestion, language_))) {
            return;
        }
    }
    auto read = qel::commands::ReadSettingFile(path);
    if (auto* fault = std::get_if<qel::commands::SettingFault>(&read)) {
        // Both the path and the fault detail are passed, and a format with a single %s ignores the
        // detail. The table has one row per kind, so at most one box appears.
        for (const SettingRefusal& refusal : kSettingRefusals) {
            if (refusal.kind != fault->kind) continue;
            Show(refusal.kind == qel::commands::SettingFault::Kind::kTooNew ? BoxIcon::Warning
                                                                            : BoxIcon::Error,
                 FormatText(TextOf(refusal.text, language_), path.c_str(), fault->detail.c_str()));
            if (refusal.trace) engine_.TraceLine(refusal.trace);
        }
        return;
    }
    const auto& file = std::get<qel::commands::SettingFile>(read);
    // Only a gang writer refuses a setting file made for the single writer. The single writer has
    // no such check.
    if (variant_.gang &&
        qel::commands::WriterOfSetting(file) == qel::commands::SettingWriter::kSingle) {
        Show(BoxIcon::Error,
             FormatText(TextOf(FileText::SetForSingleWriter, language_), path.c_str()));
        return;
    }
    // The parameter file that the setting needs must already be stored in the writer.
    if (!qel::commands::HasPrm(*session, file.PrmNumber())) {
        Show(BoxIcon::Error, TextOf(FileText::SetPrmAbsent, language_));
        return;
    }
    auto chosen = dialogs_->StoredSets(StoredSetInputsOf(*session, StoredSetMode::Register));
    // A cancelled list, or a number outside 1..kStoredSetRows, sends nothing.
    if (!chosen || chosen->number < 1 || chosen->number > kStoredSetRows) return;
    session->ActiveSetNumber = uint8_t(chosen->number);
    qel::commands::FillSetSend(*session, file.image, chosen->number);
    engine_.Send(RequestKind::kSetSend);
}

void FileCommands::UploadSetting() {
    SessionBlock* session = engine_.Session();
    if (!session) return engine_.Send(RequestKind::kSetUpload);
    engine_.ClearDisplay();
    auto chosen = dialogs_->StoredSets(StoredSetInputsOf(*session, StoredSetMode::Fetch));
    // An empty fetch path also ends the command, since the fetched file would have nowhere to go.
    if (!chosen || chosen->number < 1 || chosen->number > kStoredSetRows ||
        chosen->fetchPath.empty()) {
        return;
    }
    // The path is kept for WriteFetchedSetting, which Finished runs once the upload completes.
    fetchPath_ = chosen->fetchPath;
    session->SelectedSetNumber = uint8_t(chosen->number);
    qel::commands::FillSetUpload(*session, chosen->number);
    engine_.Send(RequestKind::kSetUpload);
}

void FileCommands::DeleteSetting() {
    SessionBlock* session = engine_.Session();
    if (!session) return engine_.Send(RequestKind::kSetDelete);
    engine_.ClearDisplay();
    auto chosen = dialogs_->StoredSets(StoredSetInputsOf(*session, StoredSetMode::Delete));
    if (!chosen || chosen->number < 1 || chosen->number > kStoredSetRows) return;
    // The operator's delete removes the chosen slot, whatever an earlier repair left behind.
    qel::commands::FillSetDelete(*session, chosen->number);
    engine_.Send(RequestKind::kSetDelete);
}

void FileCommands::ShowLogHistory() {
    // The single writer tells its OK and NG counts only in its start answer: a start first, so
    // the dialog shows the counts of now, not those of the program's start.
    logAfterStart_ = true;
    engine_.Send(RequestKind::kStart);
}

void FileCommands::WriteFetchedSetting() {
    const SessionBlock& session = *engine_.Session();
    // The whole UploadedSetting buffer is written, with its full declared size.
    const std::span<const uint8_t> bytes(session.UploadedSetting, sizeof session.UploadedSetting);
    // Written whole through a temporary file: an older file of that name stays as it was when
    // the new one cannot be written, and the operator is told which file it was.
    if (auto fault = qel::commands::WriteOperatorFile(fetchPath_, bytes)) {
        Show(BoxIcon::Error, FormatText(TextOf(FileText::CannotWrite, language_),
                                        fault->path.string().c_str(), fault->reason.c_str()));
        engine_.TraceLine("SET File Write Error");
        return;
    }
    engine_.TraceLine("SET File Saved: " + fetchPath_);
}

std::optional<RequestKind> FileCommands::Finished(RequestKind kind) {
    // What waits for a start waits only for the next request's completion.
    const bool setupDue = std::exchange(setupAfterStart_, false);
    const bool logDue = std::exchange(logAfterStart_, false);
    switch (kind) {
        case RequestKind::kPrmSend:
            // The overwrite flag moves into the start's flag and is cleared, so only the start
            // right after this parameter send runs the set-up chain.
            setupAfterStart_ = reRegister_;
            reRegister_ = false;
            return RequestKind::kStart;
        case RequestKind::kSetSend:
            // A registered setting is also followed by a start, but with no chain after it.
            return RequestKind::kStart;
        case RequestKind::kStart:
            // A replaced parameter file needs a new setting file: the set-up chain follows the
            // start's own follow-ups. So does the log information asked for.
            if (setupDue) engine_.RunAfterChain(RequestKind::kLists);
            if (logDue) engine_.RunAfterChain(RequestKind::kLogInfo);
            return std::nullopt;
        case RequestKind::kSetUpload:
            // The file is written only once the upload has completed, to the path chosen before
            // the send.
            WriteFetchedSetting();
            return std::nullopt;
        case RequestKind::kLogInfo:
            // Leaving the dialog with OK after clearing the log in it sends the clear request.
            if (dialogs_->LogHistory(qel::commands::LogHistoryOf(*engine_.Session()))) {
                return RequestKind::kLogClear;
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

}  // namespace qelshell
