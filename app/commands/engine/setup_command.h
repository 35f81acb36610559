// The Setup command around the setup dialog: the writer's file lists first, then the dialog on
// copies of the session's parameters and setting; Cancel puts the copies back, OK sends the new
// setting (the single writer clears its OK/NG counts at the next start) and starts the session
// again.
#pragma once

#include <commands/request_table.h>
#include <devctl/qel.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "language.h"
#include "message_boxes.h"
#include "setup_dialog_flow.h"
#include "shell_variant.h"
#include "stored_set_list.h"

namespace qelshell {

class SessionEngine;

// Runs the dialog modally; the implementation supplies the dialog's notification window.
class SetupDialogRunner {
  public:
    virtual SetupDialogEnd RunSetupDialog(const SetupDialogInputs& inputs) = 0;

  protected:
    ~SetupDialogRunner() = default;
};

// The stored-setting list in choose mode, preselected on the default slot.
StoredSetInputs ChooseListInputs(const SessionBlock& session);
// What the dialog's "ｾﾚｸﾄ" hands on from the list's choice.
StoredSettingChoice ChoiceOf(const StoredSetResult& result);

// What the dialog may change and Cancel puts back.
struct SetupSnapshot {
    std::unique_ptr<ParameterRecord> parameters;
    std::array<uint8_t, QelFILE_IMAGE_SIZE> setting{};
    uint32_t defaultSetNumber = 0;
    uint32_t defaultSetPresent = 0;
    uint8_t activeSetNumber = 0;
};
SetupSnapshot TakeSnapshot(const SessionBlock& session);
void RestoreSnapshot(SessionBlock& session, const SetupSnapshot& snapshot);

class SetupCommand {
  public:
    SetupCommand(const ShellVariant& variant, Language language, SessionEngine& engine,
                 MessageBoxes& boxes, SetupDialogRunner& runner);

    // The menu command: the lists first, the dialog when they have arrived.
    void Start();
    // A request of the session completed; returns the request to send next.
    std::optional<qel::commands::RequestKind> Finished(qel::commands::RequestKind kind);
    void UseRunner(SetupDialogRunner& runner) { runner_ = &runner; }

  private:
    std::optional<qel::commands::RequestKind> RunDialog();

    const ShellVariant& variant_;
    Language language_;
    SessionEngine& engine_;
    MessageBoxes& boxes_;
    SetupDialogRunner* runner_;
};

}  // namespace qelshell
