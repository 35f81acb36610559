// The window's side of the library session: opening it at start-up, the two-stage sending of a
// request (a reset, then the request when the reset has completed), one QelFlshGetProg per
// notification, and what each record shows. Plain C++ behind ShellView and MessageBoxes, so it
// runs without widgets.
//
// A fatal link fault (USB communication error, a failed reset, the writer's storage broken)
// does not end the program: the message is shown, the window and its trace stay, the writer
// commands are greyed and Reconnect opens a new session.
//
// The code is split by purpose: session_engine.cpp opens, sends and goes back to idle,
// session_records.cpp takes each notification, session_success.cpp and session_failure.cpp
// handle a request's end, session_serial.cpp the gang writer's serial-number EPV.
#pragma once

#include <commands/record.h>
#include <commands/request_tracker.h>
#include <devctl/qel.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "about_facts.h"
#include "language.h"
#include "message_boxes.h"
#include "serial_epv.h"
#include "shell_variant.h"
#include "shell_view.h"

namespace qelshell {

class SessionEngine {
  public:
    SessionEngine(const ShellVariant& variant, Language language, ShellView& view,
                  MessageBoxes& boxes);
    ~SessionEngine();
    SessionEngine(const SessionEngine&) = delete;
    SessionEngine& operator=(const SessionEngine&) = delete;

    // Opens the session on `window` (writerName empty: the first writer of this kind), hands
    // it the buffers and the language, and sends the start command.
    void Open(QelWindow* window, const std::string& writerName);
    // Tells the writer the program ends, closes the session and frees the buffers.
    void Close();
    // Closes the session and opens a new one, as at start-up. The caller drops the
    // notifications of the old session that are still queued before calling Open again.
    void CloseForReconnect();

    // One posted message of the library.
    void OnNotify(uint32_t message);

    // Stage 1 of a request: reset, remember the request for stage 2. A request this writer
    // does not have is ignored.
    void Send(qel::commands::RequestKind kind);

    // The gang writer's start-button poll (the view's timer): asks the writer whether its start
    // button was pressed, when nothing else runs; a press starts the EPV.
    void PollStartButton();
    // The single writer's start command did not end in time.
    void OnStartTimeout();

    // A flow that completes requests of its own (writes its file, opens its dialog): called
    // on every successful final record before the engine's own follow-ups; a request returned
    // is sent next instead of them.
    using Finisher =
        std::function<std::optional<qel::commands::RequestKind>(qel::commands::RequestKind)>;
    void AddFinisher(Finisher finisher) { finishers_.push_back(std::move(finisher)); }
    // A flow whose chain of requests ends when one of them fails (the engine shows why).
    using FailureWatcher = std::function<void(qel::commands::RequestKind)>;
    void AddFailureWatcher(FailureWatcher watcher) {
        failureWatchers_.push_back(std::move(watcher));
    }
    // Sends `kind` once the running chain of requests has ended successfully; dropped when a
    // request of the chain fails.
    void RunAfterChain(qel::commands::RequestKind kind) { afterChain_ = kind; }

    // A flow found the writer unusable and told the operator: the writer commands go grey and
    // Reconnect is offered, as after a fatal link fault.
    void Disconnect(const std::string& message) { LinkLost(message, false); }

    // For the flows: a trace line, and the display cleared for a new command.
    void TraceLine(const std::string& line) { Trace(line); }
    void ClearDisplay();

    // The gang writer's serial-number EPV: armed by the settings dialog, it replaces the EPV.
    SerialEpvArming& Serial() { return serial_; }
    // Arms with confirmed settings (or disarms) and shows the serial-number group.
    void ArmSerial(const std::optional<SerialSettings>& settings);

    void SetTraceOn(bool on);
    bool TraceOn() const { return traceOn_; }

    const CommandState& State() const { return state_; }
    // A request is out, the program's own short exchanges (button poll and mask) included: the
    // window shows idle during those, and a command chosen meanwhile waits for them to end.
    bool Exchanging() const { return tracker_.has_value(); }
    AboutFacts About() const { return about_; }
    SessionBlock* Session() { return session_; }

  private:
    using Clock = std::chrono::steady_clock;

    void Trace(const std::string& line);
    void Publish();
    void ShowRecord(const qel::commands::Record& record);
    void SendStageTwo();
    void StartPoll();
    void ShowPollCells();
    void Success(qel::commands::RequestKind kind);
    void ShowStartResult();
    void Failure(const qel::commands::Record& record, const qel::commands::Outcome& outcome,
                 bool duringReset);
    // `text` empty: one line per failed socket, else the record's text.
    void TargetFailure(const qel::commands::Record& record, std::string text);
    void ShowDeviceResults(qel::commands::RequestKind kind);
    void LinkLost(const std::string& message, bool show = true);
    void BackToIdle();
    void CheckVersions();
    void MaskButtons(uint8_t mask);
    uint32_t FittedSockets() const;
    bool RunPending();
    bool DeviceReadyNow() const;
    bool PrepareSerialEpv();
    void ShowSerialResults();

    const ShellVariant& variant_;
    Language language_;
    ShellView& view_;
    MessageBoxes& boxes_;

    SessionBlock* session_ = nullptr;
    std::unique_ptr<uint8_t[]> uploadBuffer_;
    std::unique_ptr<uint8_t[]> readBuffer_;
    QelWindow* window_ = nullptr;
    std::string writerName_;

    std::optional<qel::commands::RequestTracker> tracker_;
    bool quiet_ = false;  // the running request is one the program sent by itself
    std::optional<qel::commands::RequestKind> pending_;  // chosen while a quiet one ran
    std::optional<qel::commands::RequestKind> afterChain_;
    std::vector<Finisher> finishers_;
    std::vector<FailureWatcher> failureWatchers_;
    bool singleVersionChecked_ = false;
    bool deviceInfoPending_ = false;   // the serial number was asked for; no start record since
    bool storageRepairTried_ = false;  // settings were deleted after a read fault, no start since
    bool traceOn_ = false;
    CommandState state_;
    Clock::time_point commandStart_{};
    AboutFacts about_;
    SerialEpvArming serial_;
};

}  // namespace qelshell
