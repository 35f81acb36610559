/*
 * Runs the device-setup command. Start sends the lists request, and when that request completes,
 * Finished opens the setup dialog. RunDialog first requires a registered parameter file. It fills
 * the dialog inputs from the session block and snapshots the parameter and setting data. On OK it
 * returns kSetSend as the next request. On cancel or broken storage it puts the snapshot back.
 */
#include "setup_command.h"

#include <setup/setting_layout.h>

#include <algorithm>
#include <cstring>

#include "file_commands.h"
#include "session_engine.h"
#include "shell_texts.h"

namespace qelshell {
namespace {

using qel::commands::RequestKind;

// Shown when the writer reports no registered parameter file (PrmCount 0). In picks the text for
// the current language.
constexpr Bilingual kRegisterFirst = {"Do the registration of the parameter file",
                                      "パラメータファイルの登録を行って下さい"};
constexpr size_t kFileNumber = 6;  // the parameter-file number, in both images
// The offset and byte length of the parameter-file name, read from whichever image RunDialog
// picks.
constexpr size_t kFileName = 16;
constexpr size_t kFileNameSize = 32;

// Stops at the first zero byte or after size bytes. A field with no terminator therefore yields
// exactly size characters.
std::string Text(const uint8_t* field, size_t size) {
    const char* text = reinterpret_cast<const char*>(field);
    return std::string(text, strnlen(text, size));
}

}  // namespace

// Example: with kStoredSetRows rows, a DefaultSetNumber above that count preselects 0.
StoredSetInputs ChooseListInputs(const SessionBlock& session) {
    StoredSetInputs inputs = StoredSetInputsOf(session, StoredSetMode::Choose);
    // The setup dialog's choice starts on the default number even before the start has
    // confirmed it.
    inputs.preselect = session.DefaultSetNumber <= kStoredSetRows ? session.DefaultSetNumber : 0;
    return inputs;
}

// Narrows the result's number to uint8_t for the choice.
StoredSettingChoice ChoiceOf(const StoredSetResult& result) {
    return StoredSettingChoice{uint8_t(result.number), result.settingName, result.prmName,
                               result.prmPosition};
}

// Captures exactly the fields RestoreSnapshot writes back. The parameter record goes on the heap
// and the whole QelFILE_IMAGE_SIZE setting image is copied.
SetupSnapshot TakeSnapshot(const SessionBlock& session) {
    SetupSnapshot snapshot;
    snapshot.parameters = std::make_unique<ParameterRecord>(session.Parameters);
    std::copy_n(session.SettingImage, QelFILE_IMAGE_SIZE, snapshot.setting.begin());
    snapshot.defaultSetNumber = session.DefaultSetNumber;
    snapshot.defaultSetPresent = session.DefaultSetPresent;
    snapshot.activeSetNumber = session.ActiveSetNumber;
    return snapshot;
}

// Needs a snapshot from TakeSnapshot, because parameters is dereferenced without a check.
void RestoreSnapshot(SessionBlock& session, const SetupSnapshot& snapshot) {
    session.Parameters = *snapshot.parameters;
    std::copy(snapshot.setting.begin(), snapshot.setting.end(), session.SettingImage);
    session.DefaultSetNumber = snapshot.defaultSetNumber;
    // The setting put back is the one the flag described.
    session.DefaultSetPresent = snapshot.defaultSetPresent;
    session.ActiveSetNumber = snapshot.activeSetNumber;
}

SetupCommand::SetupCommand(const ShellVariant& variant, Language language, SessionEngine& engine,
                           MessageBoxes& boxes, SetupDialogRunner& runner)
    : variant_(variant), language_(language), engine_(engine), boxes_(boxes), runner_(&runner) {}

// Only sends the lists request. The dialog opens from Finished once that request completes.
void SetupCommand::Start() {
    engine_.Send(RequestKind::kLists);
}

// Any other request returns nullopt, so the completion is left to the engine's own follow-ups.
std::optional<RequestKind> SetupCommand::Finished(RequestKind kind) {
    if (kind != RequestKind::kLists) return std::nullopt;
    return RunDialog();
}

std::optional<RequestKind> SetupCommand::RunDialog() {
    SessionBlock* session = engine_.Session();
    if (!session) return std::nullopt;
    session->DstSts = 0;
    // With no parameter file registered, nothing is sent and only the cancel line is traced.
    if (session->PrmCount == 0) {
        boxes_.Show(BoxIcon::Error, "Warning ", kRegisterFirst.In(language_));
        engine_.TraceLine(">>COMMAND: Device Setup Cancel.");
        return std::nullopt;
    }
    // A parameter file registered since the setting was made names itself; otherwise the
    // setting names its parameter file.
    const bool reRegistered = session->Parameters.Image[0] != 0 &&
                              std::memcmp(session->Parameters.Image + kFileNumber,
                                          session->SettingImage + kFileNumber, 4) != 0;
    SetupDialogInputs inputs;
    inputs.variant = &variant_;
    inputs.language = language_;
    inputs.session = session;
    inputs.settingPresent = session->DefaultSetPresent != 0;
    inputs.parameterFileName =
        Text((reRegistered ? session->Parameters.Image : session->SettingImage) + kFileName,
             kFileNameSize);
    inputs.settingFileName = Text(session->SettingImage + qel::setup::set::kSettingFileName,
                                  qel::setup::set::kSettingFileNameSize);

    // Taken before the dialog so that cancel and storage failure can undo the dialog's changes to
    // the session.
    const SetupSnapshot snapshot = TakeSnapshot(*session);
    const SetupDialogEnd end = runner_->RunSetupDialog(inputs);
    // Fetched again because the engine's session may be gone when the dialog returns. In that case
    // nothing is restored or sent.
    session = engine_.Session();
    if (!session) return std::nullopt;
    if (end == SetupDialogEnd::kOk) {
        engine_.TraceLine(">>COMMAND: Device Setup OK.");
        // Only the single writer gets the log-clear flag with the setting.
        if (!variant_.gang) session->LogClearRequest = 1;
        session->DefaultSetPresent = 1;
        return RequestKind::kSetSend;
    }
    RestoreSnapshot(*session, snapshot);
    if (end == SetupDialogEnd::kStorageBroken) {
        // Besides the restore, the writer commands go grey and Reconnect is offered.
        engine_.Disconnect(TextOf(ShellText::NandHardwareBroke, language_));
        return std::nullopt;
    }
    engine_.TraceLine(">>COMMAND: Device Setup Cancel.");
    return std::nullopt;
}

}  // namespace qelshell
