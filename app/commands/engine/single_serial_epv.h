// The single writer's serial-number EPV, run from its own dialog: the operator enters address,
// size and value and presses "EPV" once per target; the dialog sends the reset, then the
// serial-number EPV, follows it with the progress poll and, after each success, counts the value
// on (wrapped to the size). The dialog takes the session's notifications while it is open
// (NotificationRedirect, message kSerialEpvDialogMessage) and hands each one to OnNotify.
#pragma once

#include <commands/record.h>
#include <commands/request_tracker.h>
#include <devctl/qel.h>

#include <optional>
#include <string>

#include "language.h"
#include "message_boxes.h"
#include "serial_settings.h"

namespace qelshell {

// What the dialog shows while it runs: its own value field and buttons, and the main window's
// status line and progress bar.
class SingleSerialView {
  public:
    virtual ~SingleSerialView() = default;
    virtual void ShowStatusLine(const std::string& text) = 0;
    virtual void ShowProgress(int percent) = 0;
    virtual void ShowValue(const std::string& text) = 0;  // the value field
    virtual void EnableButtons(bool enabled) = 0;         // "EPV" and "ｷｬﾝｾﾙ"
};

// The message of a failed run: the record's text with its code, or for a target that is not
// blank (40) the target status text alone.
std::string SingleSerialFailureText(const qel::commands::Record& record, Language language);

// The value after a successful run: one step in the counting direction, wrapped to the size.
uint32_t NextSingleSerial(uint32_t value, uint8_t size, bool down);

class SingleSerialEpv {
  public:
    // `session` may be null (no session: "EPV" only warns). `addressLimit`: the end address of
    // the current setting's operation range.
    SingleSerialEpv(SessionBlock* session, uint32_t addressLimit, const char* product,
                    Language language, SingleSerialView& view, MessageBoxes& boxes);

    // "EPV" pressed with the dialog's fields; sizeIndex 0..2 (1, 2 or 4 bytes).
    void Press(const SerialForm& form);
    // One notification of the session (one record fetched per call).
    void OnNotify(uint32_t message);

    // A run is in flight: the dialog stays open.
    bool Running() const { return tracker_.has_value(); }
    // A run ended because the writer could not be reached: the main window must offer
    // Reconnect once the dialog is closed, as after its own commands.
    bool LinkLost() const { return linkLost_; }

  private:
    void Finish();

    SessionBlock* session_;
    uint32_t addressLimit_;
    const char* product_;
    Language language_;
    SingleSerialView& view_;
    MessageBoxes& boxes_;
    SerialSettings settings_;
    std::optional<qel::commands::RequestTracker> tracker_;
    bool linkLost_ = false;
};

}  // namespace qelshell
