// The setup dialog's conversation with the writer and its OK and Cancel: the dialog takes the
// session's notifications while it is open (message 3025), fetches the stored setting with its
// parameter file (a reset first, then the fetch), fills itself from what arrived, and on OK
// checks the inputs and builds the session's setting image. Plain C++: the Qt dialog forwards
// its notifications and buttons here and shows State() after each call.
#pragma once

#include <commands/record.h>
#include <devctl/qel.h>
#include <setup/setup_types.h>

#include <cstdint>
#include <string>

#include "language.h"
#include "message_boxes.h"
#include "notification_redirect.h"
#include "setup_dialog_state.h"
#include "shell_variant.h"

namespace qelshell {

enum class SetupDialogEnd : uint8_t {
    kOk,             // the session's setting image holds the new build
    kCancel,         // the caller restores the images it saved
    kStorageBroken,  // the writer cannot read its storage: the session is to be closed
};

// The dialog's own request numbers (written to the session's DstSts).
inline constexpr uint32_t kSetupSendSetting = 14;
inline constexpr uint32_t kSetupFetchSetting = 15;
inline constexpr uint32_t kSetupFetchSettingAndParameters = 19;

// The writer requests the flow makes; the library's exports by default, a script in tests.
class SetupWriterPort {
  public:
    virtual uint32_t Reset(SessionBlock& session) = 0;
    virtual uint32_t Post(SessionBlock& session, uint32_t request) = 0;
    // One record per notification (false: none there).
    virtual bool Fetch(SessionBlock& session, qel::commands::Record& record) = 0;

  protected:
    ~SetupWriterPort() = default;
};

SetupWriterPort& LibraryWriterPort();

class SetupDialogHost {
  public:
    virtual void Refresh() = 0;                   // show the state's controls again
    virtual void Finish(SetupDialogEnd end) = 0;  // close the dialog

  protected:
    ~SetupDialogHost() = default;
};

// A stored setting the operator picked with "ｾﾚｸﾄ".
struct StoredSettingChoice {
    uint8_t number = 0;
    std::string settingFileName;
    std::string parameterFileName;
    uint32_t parameterListIndex = 0;
};

struct SetupDialogInputs {
    const ShellVariant* variant = &kGangShell;
    Language language = Language::English;
    SessionBlock* session = nullptr;
    QelWindow* window = nullptr;  // the dialog's notification target
    bool settingPresent = false;  // the session's DefaultSetPresent when the dialog opened
    std::string parameterFileName;
    std::string settingFileName;
};

class SetupDialogFlow {
  public:
    SetupDialogFlow(const SetupDialogInputs& inputs, MessageBoxes& boxes, SetupDialogHost& host,
                    SetupWriterPort& port = LibraryWriterPort());
    SetupDialogFlow(const SetupDialogFlow&) = delete;
    SetupDialogFlow& operator=(const SetupDialogFlow&) = delete;

    // Clears the controls; with a stored setting present, fetches it.
    void Open();
    // One posted message (3025 is the dialog's).
    void OnNotify(uint32_t message);
    void OnRecord(const qel::commands::Record& record);
    void Select(const StoredSettingChoice& choice);
    // Shows the warning when the box makes the device unwritable; the box stays checked.
    void SetSecurity(SecurityBox box, bool checked);
    void Accept();
    void Cancel();

    SetupDialogState& State() { return state_; }
    bool Loaded() const { return loaded_; }
    bool Fetching() const { return fetching_; }

  private:
    void Fetch();
    void FetchFailed(const qel::commands::Record& record, uint32_t code);
    void Filled();
    bool CheckFrequency();
    void End(SetupDialogEnd end);
    qel::setup::Language SetupLanguage() const;

    SetupDialogInputs inputs_;
    MessageBoxes& boxes_;
    SetupDialogHost& host_;
    SetupWriterPort& port_;
    NotificationRedirect redirect_;
    SetupDialogState state_;
    uint32_t pending_ = 0;
    uint32_t fetchNumber_ = 0;
    bool fetching_ = false;
    bool loaded_ = false;
    bool ended_ = false;
};

}  // namespace qelshell
