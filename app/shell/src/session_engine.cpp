/*
 * Drives one writer session for the window. Every request is sent in two stages: first a reset,
 * then, when the reset's final record arrives, the request's own post from the request table.
 * OnNotify reads each progress record, writes it to the view, starts the per-socket poll for
 * device commands, and routes final records to Success, Failure or the reset stage. nextCmd_ holds
 * the request waiting for its reset, state_ is pushed to the view by Publish, and commandStart_
 * times the posted request.
 */
#include "session_engine.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

#include "panel_format.h"
#include "request_table.h"
#include "shell_texts.h"

namespace qelshell {
namespace {

// A setting of the link that the library keeps but no operation reads: zeros serve.
constexpr uint8_t kResetSetup[28] = {};

// Result codes of a link that no longer carries frames.
constexpr uint32_t kUsbFailures[] = {QelERR_SHORT_WRITE, QelERR_SHORT_READ, QelERR_READ_FAILED};
constexpr uint32_t kStorageBroken = 255;
constexpr uint32_t kStorageReadErrors[] = {34, 35};
constexpr uint32_t kNoneTileCode = 44;
constexpr uint32_t kStartFailureStep = 12;  // DstCmd of a start record: start exchange failed

template <size_t N>
bool OneOf(uint32_t value, const uint32_t (&set)[N]) {
    for (uint32_t v : set) {
        if (v == value) return true;
    }
    return false;
}

// A record is final only when both Val and Max are 100; any other pair is an intermediate step.
bool IsFinal(const ProgressRecord& record) {
    return record.Val == 100 && record.Max == 100;
}

// Stops at the first NUL or at size, so a full fixed-width field without a terminator is read
// whole without going past it.
std::string Field(const char* text, size_t size) {
    return std::string(text, strnlen(text, size));
}

// snprintf cuts off output longer than 599 characters.
std::string Format(const char* format, auto... args) {
    char text[600];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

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
    session_ = QelFlshOpen(window, QelWM_SESSION_NOTIFY,
                           writerName.empty() ? nullptr : writerName.c_str());
    state_ = CommandState{};
    Trace(session_ ? "Flash Open OK" : "Flash Open Error");
    if (session_) {
        // Allocation failures are traced but do not stop the open; the session is then given a
        // null buffer.
        uploadBuffer_.reset(new (std::nothrow) uint8_t[QelUPLOAD_BUFFER_SIZE]());
        if (!uploadBuffer_) Trace("Cancel HGEX Load File.");
        readBuffer_.reset(new (std::nothrow) uint8_t[QelREAD_BUFFER_SIZE]());
        if (!readBuffer_) Trace("Cancel read hex Allock.");
        session_->UploadBuffer = uploadBuffer_.get();
        session_->ReadBuffer = readBuffer_.get();
        std::memset(session_->Sockets, 0, sizeof session_->Sockets);
        std::memset(session_->SocketEnabled, 0, sizeof session_->SocketEnabled);
        session_->EnglishMessages = language_ == Language::English ? 1 : 0;
    }
    // Start is sent even when the open failed; Send then shows the FlashOpenNg warning and marks
    // the link as lost.
    Send(kReqStart);
    Publish();
}

void SessionEngine::Close() {
    if (!session_) return;
    QelFlshGUIQuit(session_);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The worker may still use the buffers until the close has stopped it: free them after.
    QelFlshClose(session_);
    session_ = nullptr;
    uploadBuffer_.reset();
    readBuffer_.reset();
}

void SessionEngine::CloseForReconnect() {
    // Unlike Close, there is no quit request and no wait, and the buffers stay allocated. Clearing
    // nextCmd_ stops a reset still in flight from dispatching its request.
    if (session_) QelFlshClose(session_);
    session_ = nullptr;
    nextCmd_ = 0;
    Trace(">>COMMAND: Reconnect");
}

void SessionEngine::Send(uint32_t number) {
    const RequestRow* row = FindRequest(number);
    // Numbers missing from the table, such as kReqProgressPoll, are ignored.
    if (!row) return;
    if (!session_) {
        Trace(row->commandLine);
        const ShellText warning =
            number == kReqStart ? ShellText::FlashOpenNg : ShellText::NoWriterSession;
        boxes_.Show(BoxIcon::Warning, variant_.product, TextOf(warning, language_));
        nextCmd_ = 0;
        state_.linkLost = true;
        Publish();
        return;
    }
    if (row->device) ClearDisplay();
    state_.idle = false;
    Publish();
    nextCmd_ = number;
    // Only the reset is issued here. StageTwo posts the request itself once the reset's final
    // record arrives, and nextCmd_ remembers which request that is.
    QelFlshReset(session_, kResetSetup);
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
    for (uint32_t socket = 0; socket < variant_.sockets; ++socket) {
        for (int cell = 0; cell < 3; ++cell) view_.ShowSocketCell(int(socket), cell, "");
    }
}

void SessionEngine::Publish() {
    view_.ApplyCommandState(state_);
}

bool SessionEngine::DeviceReadyNow() const {
    return session_ && session_->DefaultSetPresent != 0 && session_->ImageCrc != 0;
}

void SessionEngine::OnNotify(uint32_t message) {
    // Other messages, and notifications arriving after Close, are ignored; a null record ends the
    // call.
    if (message != QelWM_SESSION_NOTIFY || !session_) return;
    ProgressRecord* fetched = QelFlshGetProg(session_);
    if (!fetched) return;
    ProgressRecord& record = *fetched;

    std::string line = Field(record.Text, sizeof record.Text);
    if (!state_.idle) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - commandStart_);
        // While busy, the line gets the time since StageTwo posted the request; "Erasing" 1500 ms
        // after the post becomes "Erasing  1500 msec".
        line = Format("%s  %d msec", line.c_str(), int(elapsed.count()));
    }
    // Reset records never reach the trace or the status line. DstSts 35 is kept off both, and 36
    // off the status line only, while progress is always shown.
    if (record.DstSts != 35 && record.Seq != QelSEQ_RESET) Trace(line);
    if (record.DstSts != 35 && record.DstSts != 36 && record.Seq != QelSEQ_RESET) {
        view_.ShowStatusLine(Field(record.Title, sizeof record.Title));
    }
    view_.ShowProgress(int(record.Val));
    if (record.Seq == QelSEQ_PROGRESS) ShowPollCells();

    // A final failure while a reset is awaited is the reset's failure, whatever its Seq: with no
    // writer attached the worker reports it from its idle state.
    if (nextCmd_ != 0 && IsFinal(record) && (record.Seq == QelSEQ_RESET || record.Err != 0)) {
        StageTwo(record);
        return;
    }
    // Reset records that do not end an awaited reset are dropped here. A non-final record then
    // goes to StartPoll.
    if (record.Seq == QelSEQ_RESET) return;
    if (!IsFinal(record)) {
        StartPoll(record);
        return;
    }
    if (record.Err != 0) {
        Failure(record);
    } else if (record.Final != 0) {
        // A final record flagged Final only fills the bar. The flag is cleared in the fetched
        // record, and no success handling follows.
        view_.ShowProgress(100);
        record.Final = 0;
    } else {
        Success(record);
    }
}

void SessionEngine::StageTwo(const ProgressRecord& record) {
    const uint32_t number = nextCmd_;
    // nextCmd_ is cleared first so that a later final record cannot dispatch the same request
    // twice.
    nextCmd_ = 0;
    view_.ShowProgress(0);
    if (record.Err != 0) {
        // %02x prints the code in hex, so Err 31 appears as "[Error Code : 1f]".
        LinkLost(Format("%s [Error Code : %02x]", Field(record.Text, sizeof record.Text).c_str(),
                        record.Err));
        return;
    }
    const RequestRow* row = FindRequest(number);
    if (!row) return;
    Trace(row->dispatchLine);
    if (row->timed) {
        state_.idle = false;
        state_.deviceReady = false;
    }
    session_->DstSts = number;
    if (row->device) session_->CompletionTag = number;
    commandStart_ = Clock::now();
    Publish();
    // A post that does not return QelOK is handled as a lost link.
    if (row->post(session_) != QelOK) {
        LinkLost(TextOf(ShellText::NoWriterSession, language_));
    }
}

void SessionEngine::StartPoll(ProgressRecord& record) {
    const RequestRow* row = FindRequest(record.DstSts);
    if (!row || !row->device) return;
    // Once per command: the record's tag is cleared so later start records do not poll again.
    record.DstSts = 0;
    // The session's request becomes the progress poll. Each socket's third cell is cleared before
    // the poll records fill it.
    session_->DstSts = kReqProgressPoll;
    for (uint32_t socket = 0; socket < variant_.sockets; ++socket) {
        view_.ShowSocketCell(int(socket), 2, "");
    }
    QelProgress(session_, 0);
}

void SessionEngine::ShowPollCells() {
    for (uint32_t i = 0; i < variant_.sockets; ++i) {
        const SocketState& socket = session_->Sockets[i];
        // Only sockets with Active == 1 are shown. A running socket shows its percent (42 gives
        // "42 %"), and a finished one shows NG or OK; an error equal to kNoneTileCode picks the
        // Absent picture instead of Failed.
        if (socket.Active != 1) continue;
        if (socket.Done == 0) {
            view_.ShowSocketCell(int(i), 2, Format("%d %%", int(socket.SocketPercent)));
        } else if (socket.SocketError != 0) {
            view_.ShowSocketCell(int(i), 2, "NG");
            view_.ShowSocketPicture(int(i), socket.SocketError == kNoneTileCode
                                                ? SocketPicture::Absent
                                                : SocketPicture::Failed);
        } else {
            view_.ShowSocketCell(int(i), 2, "OK");
        }
    }
}

void SessionEngine::Success(const ProgressRecord& record) {
    if (record.DstSts == kReqStart) {
        ShowStartResult();
        // The start does not tell the stored image; without it the device commands would stay
        // grey until the operator downloads an image again. Ask the writer for it.
        if (session_->DefaultSetPresent != 0) {
            Send(kReqImageInfo);
            // Returning keeps the engine busy. The image-info success then shows the panel and
            // goes idle.
            return;
        }
    }
    if (record.DstSts == kReqImageInfo) view_.ShowPanel(PanelFrom(*session_, language_));
    if (record.DstSts == kReqSetDelete) {
        // This is the end of the set deletion started by Failure: the session is started again.
        Send(kReqStart);
        return;
    }
    BackToIdle();
}

void SessionEngine::ShowStartResult() {
    view_.ShowPanel(PanelFrom(*session_, language_));
    const auto& writer = session_->SocketVersions;  // gang: the sockets' versions
    for (uint32_t i = 0; i < variant_.sockets; ++i) {
        // A version of 0xFFFF marks an empty socket. It is disabled, so later failure reports skip
        // it, and it is shown as Empty.
        const bool fitted = writer[i] != 0xFFFF;
        session_->SocketEnabled[i] = fitted ? 1 : 0;
        view_.ShowSocketPicture(int(i), fitted ? SocketPicture::Normal : SocketPicture::Empty);
        about_.sockets[i] = SocketVersionFrom(writer[i], session_->SocketValues[i]);
    }
    about_.serialNumber = Field(session_->DeviceSerial, sizeof session_->DeviceSerial);
    const uint16_t own = session_->StartInfoValue;  // the writer's own version, major first
    // The high byte is the major version and the low byte the minor, so 0x0203 gives major 2,
    // minor 3.
    about_.writerVersion =
        WriterVersionText(uint8_t(own >> 8), uint8_t(own), session_->BuildNumber);
}

void SessionEngine::Failure(const ProgressRecord& record) {
    // The checks run in order. Link failures, and a broken store at the start step, lose the link;
    // storage read errors at the start step delete the default setting; anything else is reported
    // per socket.
    if (OneOf(record.Err, kUsbFailures)) {
        LinkLost(TextOf(ShellText::UsbError, language_));
        return;
    }
    if (record.DstCmd == kStartFailureStep && record.Err == kStorageBroken) {
        LinkLost(TextOf(ShellText::NandHardwareBroke, language_));
        return;
    }
    if (record.DstCmd == kStartFailureStep && OneOf(record.Err, kStorageReadErrors)) {
        // The writer cannot start from a default setting it cannot read: it is deleted, and
        // the deletion's completion starts the session again.
        boxes_.Show(BoxIcon::Error, variant_.product,
                    TextOf(ShellText::NandDefaultRemoved, language_));
        Trace(Format("Default setting file %u removed after a storage read error",
                     session_->DefaultSetNumber));
        session_->DeleteSetNumber = uint8_t(session_->DefaultSetNumber);
        session_->DeleteMode = 0;
        Send(kReqSetDelete);
        return;
    }
    std::string text;
    const std::string recordText = Field(record.Text, sizeof record.Text);
    for (uint32_t i = 0; i < variant_.sockets; ++i) {
        const SocketState& socket = session_->Sockets[i];
        if (!session_->SocketEnabled[i] || socket.Active != 1 || socket.SocketError == 0) continue;
        // A socket whose error equals the record's shows the record text, and other sockets show
        // their code. Socket 0 with error 44, against a record Err of 35, gives "KV 1 : code 44".
        const std::string cause =
            socket.SocketError == record.Err ? recordText : Format("code %u", socket.SocketError);
        text += Format("KV %d : %s  \n", int(i + 1), cause.c_str());
        if (socket.SocketError == kNoneTileCode) {
            view_.ShowSocketPicture(int(i), SocketPicture::Absent);
        }
    }
    // When no socket gives a line, the record's own text is shown.
    if (text.empty()) text = recordText;
    boxes_.Show(BoxIcon::Error, variant_.product, text);
    nextCmd_ = 0;
    view_.ShowProgress(0);
    BackToIdle();
}

void SessionEngine::LinkLost(const std::string& message) {
    boxes_.Show(BoxIcon::Error, variant_.product, message);
    Trace(message);
    Trace(TextOf(ShellText::LinkLostHint, language_));
    nextCmd_ = 0;
    // The engine goes idle but not ready, with linkLost set.
    state_.idle = true;
    state_.deviceReady = false;
    state_.linkLost = true;
    Publish();
}

void SessionEngine::BackToIdle() {
    if (session_) session_->DstSts = 0;
    view_.ShowProgress(0);
    state_.idle = true;
    // Readiness is recomputed: a default setting must be present and the image CRC must be
    // non-zero.
    state_.deviceReady = DeviceReadyNow();
    Publish();
}

}  // namespace qelshell
