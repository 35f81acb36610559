/*
 * Drives one writer session for the main window: opening and closing it, sending one request at a
 * time and mirroring the outcome into the view's command state. Send is the way in for every
 * request; tracker_ marks the request in flight, pending_ holds one operator command chosen during
 * a quiet exchange, and BackToIdle ends a request and replays that command. LinkLost and
 * CloseForReconnect drop both, so nothing is replayed after a broken link. Publish recomputes the
 * session-derived flags before every view update.
 */
#include "session_engine.h"

#include <commands/read_back.h>

#include <cstring>
#include <new>
#include <thread>

#include "menu_gating.h"
#include "shell_requests.h"
#include "shell_texts.h"

namespace qelshell {
namespace {

using qel::commands::RequestKind;

}  // namespace

SessionEngine::SessionEngine(const ShellVariant& variant, Language language, ShellView& view,
                             MessageBoxes& boxes)
    : variant_(variant), language_(language), view_(view), boxes_(boxes) {
    about_.guiVersion = variant.guiVersion;
    about_.libraryVersion = LibraryVersionText(QelGetVersion());
}

SessionEngine::~SessionEngine() {
    Close();
}

void SessionEngine::Open(QelWindow* window, const std::string& writerName) {
    window_ = window;
    writerName_ = writerName;
    // An empty writer name is passed as null; notifications come to the window with the
    // session-notify message.
    session_ = QelFlshOpen(window, QelWM_SESSION_NOTIFY,
                           writerName.empty() ? nullptr : writerName.c_str());
    // The state is reset even when the open failed, and kStart is still sent below so the failure
    // is reported through Send's no-session path.
    state_ = CommandState{};
    Trace(session_ ? "Flash Open OK" : "Flash Open Error");
    if (session_) {
        // Buffers start zeroed; when an allocation fails only a trace line is written, and the
        // session field gets null from get().
        uploadBuffer_.reset(new (std::nothrow) uint8_t[QelUPLOAD_BUFFER_SIZE]());
        if (!uploadBuffer_) Trace("Cancel HGEX Load File.");
        readBuffer_.reset(new (std::nothrow) uint8_t[QelREAD_BUFFER_SIZE]());
        if (!readBuffer_) Trace("Cancel read hex Allock.");
        session_->UploadBuffer = uploadBuffer_.get();
        session_->ReadBuffer = readBuffer_.get();
        // Socket states and enabled flags start zeroed, so no socket is active or enabled before
        // the first request.
        std::memset(session_->Sockets, 0, sizeof session_->Sockets);
        std::memset(session_->SocketEnabled, 0, sizeof session_->SocketEnabled);
        session_->EnglishMessages = language_ == Language::English ? 1 : 0;
    }
    Send(RequestKind::kStart);
    Publish();
}

void SessionEngine::Close() {
    if (!session_) return;
    view_.StartButtonPoll(false);
    view_.SetStartTimer(false);
    QelFlshGUIQuit(session_);
    // A fixed 100 ms pause follows the quit request before the session is closed.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The worker may still use the buffers until the close has stopped it: free them after.
    QelFlshClose(session_);
    session_ = nullptr;
    tracker_.reset();
    uploadBuffer_.reset();
    readBuffer_.reset();
}

void SessionEngine::CloseForReconnect() {
    // Unlike Close, no quit is sent and no pause is taken, the buffers are kept, and the pending
    // command is dropped.
    if (session_) QelFlshClose(session_);
    session_ = nullptr;
    tracker_.reset();
    pending_.reset();
    deviceInfoPending_ = false;
    view_.StartButtonPoll(false);
    view_.SetStartTimer(false);
    Trace(">>COMMAND: Reconnect");
}

void SessionEngine::Send(RequestKind kind) {
    // While the gang writer's serial EPV is armed, an EPV request becomes a serial-number EPV.
    if (kind == RequestKind::kEpv && variant_.gang && serial_.On()) kind = RequestKind::kSerialEpv;
    const auto request = qel::commands::RequestFor(kind, variant_.gang);
    const RequestLines* lines = LinesOf(kind);
    // A kind without a request for this writer or without trace lines is ignored.
    if (!request || !lines) return;
    if (tracker_) {
        // One request at a time. An operator's command chosen while the program's own short
        // exchange runs follows it; anything else waits for the operator to choose again.
        if (quiet_ && !lines->Quiet()) {
            // Only one command is kept: a later choice during the same quiet exchange replaces
            // this one.
            pending_ = kind;
            state_.idle = false;  // the operator sees the command taken at once
            state_.menusGreyed = GreysMenus(kind);
            Publish();
        }
        // A quiet request, or any request while a non-quiet one runs, goes no further than this.
        return;
    }
    if (!session_) {
        if (lines->commandLine) Trace(lines->commandLine);
        const ShellText warning =
            kind == RequestKind::kStart ? ShellText::FlashOpenNg : ShellText::NoWriterSession;
        boxes_.Show(BoxIcon::Warning, variant_.product, TextOf(warning, language_));
        tracker_.reset();
        state_.linkLost = true;
        Publish();
        return;
    }
    // When PrepareSerialEpv returns false, nothing is sent and the state is left as it was.
    if (kind == RequestKind::kSerialEpv && !PrepareSerialEpv()) return;
    quiet_ = lines->Quiet();
    // Requests that act on the device first clear the trace, the status line and the socket cells.
    if (request->device) ClearDisplay();
    if (!quiet_) {
        state_.idle = false;
        state_.menusGreyed = GreysMenus(kind);
        Publish();
    }
    // The tracker is set before SendReset, so a failed post is cleared again by LinkLost.
    tracker_.emplace(*request, true);
    if (const uint32_t posted = qel::commands::SendReset(*session_); posted != QelOK) {
        LinkLost(TextOf(ShellText::NoWriterSession, language_));
    }
}
void SessionEngine::SetTraceOn(bool on) {
    if (!on) view_.ClearTrace();
    traceOn_ = on;
}

void SessionEngine::Trace(const std::string& line) {
    if (traceOn_) view_.AppendTrace(line);
}

void SessionEngine::ClearDisplay() {
    // An empty line ends the previous command's lines; the next ones start a new text.
    if (traceOn_) {
        view_.ClearTrace();
        view_.AppendTrace("");
    }
    view_.ShowStatusLine("");
    // Three cells are cleared for each of the variant's sockets only.
    for (uint32_t socket = 0; socket < variant_.sockets; ++socket) {
        for (int cell = 0; cell < 3; ++cell) view_.ShowSocketCell(int(socket), cell, "");
    }
}

void SessionEngine::Publish() {
    // Both flags read false while no session is open.
    state_.verifyAllowed = session_ && VerifyAllowed(*session_);
    state_.readOffered = session_ && qel::commands::ReadOffered(*session_);
    view_.ApplyCommandState(state_);
}

bool SessionEngine::DeviceReadyNow() const {
    // The device counts as ready only with a default setting present and a nonzero image CRC.
    return session_ && session_->DefaultSetPresent != 0 && session_->ImageCrc != 0;
}
void SessionEngine::LinkLost(const std::string& message, bool show) {
    if (show) boxes_.Show(BoxIcon::Error, variant_.product, message);
    Trace(message);
    Trace(TextOf(ShellText::LinkLostHint, language_));
    tracker_.reset();
    pending_.reset();
    afterChain_.reset();
    view_.StartButtonPoll(false);
    view_.SetStartTimer(false);
    view_.ShowProgress(0);  // the broken command's bar must not look like a finished one
    state_.idle = true;
    state_.deviceReady = false;
    state_.linkLost = true;
    state_.menusGreyed = false;
    state_.deviceMenu = false;
    state_.settingsStored = false;
    Publish();
}

void SessionEngine::BackToIdle() {
    if (session_) session_->DstSts = 0;
    view_.ShowProgress(0);
    state_.idle = true;
    state_.deviceReady = DeviceReadyNow();
    state_.menusGreyed = false;
    state_.deviceMenu = state_.deviceReady;
    state_.settingsStored = session_ && session_->SetCount != 0;
    quiet_ = false;
    Publish();
    // RunPending comes last, so the replayed Send finds no tracker and the idle state already
    // published.
    RunPending();
}

bool SessionEngine::RunPending() {
    // Nothing is replayed while a request is still tracked; pending_ is emptied before Send so the
    // command runs once.
    if (!pending_ || tracker_) return false;
    const RequestKind kind = *pending_;
    pending_.reset();
    Send(kind);
    return true;
}

}  // namespace qelshell
