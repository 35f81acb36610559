#include "session_engine.h"

#include <commands/read_back.h>
#include <commands/session_facts.h>
#include <commands/setup_panel.h>
#include <commands/version_checks.h>
#include <result_texts.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

#include "device_results.h"
#include "failure_rules.h"
#include "menu_gating.h"
#include "panel_format.h"
#include "shell_requests.h"
#include "shell_texts.h"

namespace qelshell {
namespace {

using qel::commands::Next;
using qel::commands::Outcome;
using qel::commands::OutcomeKind;
using qel::commands::Record;
using qel::commands::RequestKind;

constexpr uint32_t kNoneTileCode = 44;
constexpr uint32_t kDeleteAbnormalSlots = 9;  // setting delete mode: every slot marked abnormal
constexpr uint32_t kStartButtonNumber = 35;   // records not traced
constexpr uint32_t kButtonMaskNumber = 36;    // records that leave the status line alone
constexpr uint32_t kSerialEpvNumber = 9;      // DstCmd of a serial-number EPV's final record

std::string Field(const char* text, size_t size) {
    return std::string(text, strnlen(text, size));
}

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
    Send(RequestKind::kStart);
    Publish();
}

void SessionEngine::Close() {
    if (!session_) return;
    view_.StartButtonPoll(false);
    view_.SetStartTimer(false);
    QelFlshGUIQuit(session_);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The worker may still use the buffers until the close has stopped it: free them after.
    QelFlshClose(session_);
    session_ = nullptr;
    tracker_.reset();
    uploadBuffer_.reset();
    readBuffer_.reset();
}

void SessionEngine::CloseForReconnect() {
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
    if (kind == RequestKind::kEpv && variant_.gang && serial_.On()) kind = RequestKind::kSerialEpv;
    const auto request = qel::commands::RequestFor(kind, variant_.gang);
    const RequestLines* lines = LinesOf(kind);
    if (!request || !lines) return;
    if (tracker_) {
        // One request at a time. An operator's command chosen while the program's own short
        // exchange runs follows it; anything else waits for the operator to choose again.
        if (quiet_ && !lines->Quiet()) {
            pending_ = kind;
            state_.idle = false;  // the operator sees the command taken at once
            state_.menusGreyed = GreysMenus(kind);
            Publish();
        }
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
    if (kind == RequestKind::kSerialEpv && !PrepareSerialEpv()) return;
    quiet_ = lines->Quiet();
    if (request->device) ClearDisplay();
    if (!quiet_) {
        state_.idle = false;
        state_.menusGreyed = GreysMenus(kind);
        Publish();
    }
    tracker_.emplace(*request, true);
    if (const uint32_t posted = qel::commands::SendReset(*session_); posted != QelOK) {
        LinkLost(TextOf(ShellText::NoWriterSession, language_));
    }
}

void SessionEngine::ArmSerial(const std::optional<SerialSettings>& settings) {
    if (settings) {
        serial_.Arm(*settings);
    } else {
        serial_.Disarm();
    }
    view_.ShowSerialGroup(serial_.GroupTexts());
}

bool SessionEngine::PrepareSerialEpv() {
    // The writer takes wrapped values as they are; the operator decides whether targets may
    // repeat numbers earlier ones carry.
    if (const auto socket = serial_.FirstWrappingSocket(*session_)) {
        const std::string value =
            qel::commands::SerialText(serial_.SocketValue(*socket), serial_.Settings().size);
        if (!boxes_.Confirm(BoxIcon::Warning, variant_.product,
                            SerialWrapQuestion(*socket + 1, value, language_))) {
            Trace(kSerialWrapDeclinedLine);
            Publish();
            return false;
        }
    }
    serial_.LayOut(*session_);
    return true;
}

void SessionEngine::ShowSerialResults() {
    const SerialRunResults results = serial_.TakeResults(*session_);
    for (uint32_t i = 0; i < variant_.sockets && i < results.cells.size(); ++i) {
        if (!results.cells[i]) continue;
        view_.ShowSocketCell(int(i), 0, results.cells[i]->upper);
        view_.ShowSocketCell(int(i), 1, results.cells[i]->lower);
    }
    if (results.missing.size() > 1) view_.AppendMissingNumbers(results.missing);
    view_.ShowSerialGroup(serial_.GroupTexts());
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
    state_.verifyAllowed = session_ && VerifyAllowed(*session_);
    state_.readOffered = session_ && qel::commands::ReadOffered(*session_);
    view_.ApplyCommandState(state_);
}

bool SessionEngine::DeviceReadyNow() const {
    return session_ && session_->DefaultSetPresent != 0 && session_->ImageCrc != 0;
}

void SessionEngine::OnNotify(uint32_t message) {
    if (message != QelWM_SESSION_NOTIFY || !session_) return;
    Record record;
    if (!qel::commands::FetchRecord(*session_, record)) return;
    ShowRecord(record);
    if (deviceInfoPending_ && record.seq == QelSEQ_IDLE && record.err == QelERR_NULL_HANDLE &&
        record.Ends()) {
        // The writer could not tell its serial number: the About box goes without it, the
        // start it was asked before goes on.
        deviceInfoPending_ = false;
        return;
    }
    if (record.seq != QelSEQ_IDLE) deviceInfoPending_ = false;  // the start has begun
    if (!tracker_) return;

    // With no writer attached the reset's failure comes from the idle worker; the tracker
    // takes it as the reset's failure all the same.
    const bool duringReset = tracker_->AwaitingReset();
    const qel::commands::Step step = tracker_->OnRecord(record);
    if (tracker_->request().kind == RequestKind::kStart &&
        (step.next == Next::kDone || step.next == Next::kFailed)) {
        view_.SetStartTimer(false);
    }
    switch (step.next) {
        case Next::kSendRequest:
            SendStageTwo();
            break;
        case Next::kStartPoll:
            StartPoll();
            break;
        case Next::kDone: {
            const RequestKind kind = tracker_->request().kind;
            tracker_.reset();
            Success(kind);
            if (!tracker_ && afterChain_) {
                const RequestKind next = *afterChain_;
                afterChain_.reset();
                Send(next);
            }
            break;
        }
        case Next::kFailed: {
            // The single writer's start that got no answer is the time-out its timer stands
            // for, whether the library's read time-out or the timer comes first.
            const bool startUnanswered = !variant_.gang && !duringReset &&
                                         tracker_->request().kind == RequestKind::kStart &&
                                         record.err == QelERR_SHORT_READ;
            const RequestKind failed = tracker_->request().kind;
            tracker_.reset();
            afterChain_.reset();
            for (const FailureWatcher& watch : failureWatchers_) watch(failed);
            if (startUnanswered) {
                LinkLost(TextOf(ShellText::StartTimeout, language_));
                break;
            }
            Failure(record, step.outcome, duringReset);
            break;
        }
        case Next::kIgnore:
        case Next::kContinue:
            // The first of two final records of a successful start fills the bar.
            if (record.Ends() && record.err == 0 && record.final != 0) view_.ShowProgress(100);
            break;
    }
}

void SessionEngine::ShowRecord(const Record& record) {
    std::string line = record.text;
    if (!state_.idle) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - commandStart_);
        line = Format("%s  %d msec", line.c_str(), int(elapsed.count()));
    }
    if (record.dstSts != kStartButtonNumber && record.seq != QelSEQ_RESET) Trace(line);
    if (record.dstSts != kStartButtonNumber && record.dstSts != kButtonMaskNumber &&
        record.seq != QelSEQ_RESET) {
        view_.ShowStatusLine(record.title);
    }
    view_.ShowProgress(int(record.val));
    if (record.seq == QelSEQ_PROGRESS) ShowPollCells();
}

void SessionEngine::SendStageTwo() {
    const qel::commands::Request& request = tracker_->request();
    const RequestLines* lines = LinesOf(request.kind);
    view_.ShowProgress(0);
    if (lines->dispatchLine) Trace(lines->dispatchLine);
    if (lines->timed) {
        state_.idle = false;
        state_.deviceReady = false;
    }
    commandStart_ = Clock::now();
    if (!quiet_) Publish();
    if (request.kind == RequestKind::kStart && !variant_.gang) {
        // The About box names the writer's serial number; the link is open after the reset.
        QelGetDeviceInfo(session_, 0);
        deviceInfoPending_ = true;  // answers only when it fails, before the start's records
        view_.SetStartTimer(true);
    }
    if (const uint32_t posted = qel::commands::SendRequest(*session_, request); posted != QelOK) {
        tracker_.reset();
        LinkLost(TextOf(ShellText::NoWriterSession, language_));
    }
}

void SessionEngine::StartPoll() {
    for (uint32_t socket = 0; socket < variant_.sockets; ++socket) {
        view_.ShowSocketCell(int(socket), 2, "");
    }
    qel::commands::StartPoll(*session_);
}

void SessionEngine::ShowPollCells() {
    for (uint32_t i = 0; i < variant_.sockets; ++i) {
        const SocketState& socket = session_->Sockets[i];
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

void SessionEngine::Success(RequestKind kind) {
    ShowDeviceResults(kind);
    if (kind == RequestKind::kSerialEpv && variant_.gang) ShowSerialResults();
    for (const Finisher& finish : finishers_) {
        if (const auto next = finish(kind)) {
            BackToIdle();
            Send(*next);
            return;
        }
    }
    if (kind == RequestKind::kStart) {
        storageRepairTried_ = false;
        ShowStartResult();
        CheckVersions();
        // The start does not tell the stored image; without it the device commands would stay
        // grey until the operator downloads an image again. Ask the writer for it.
        if (session_->DefaultSetPresent != 0) {
            BackToIdle();
            Send(RequestKind::kImageInfo);
            return;
        }
    }
    if (kind == RequestKind::kImageInfo) {
        view_.ShowPanel(PanelFrom(*session_, language_, variant_.gang));
    }
    if (kind == RequestKind::kSetDelete) {
        BackToIdle();
        Send(RequestKind::kStart);
        return;
    }
    if (variant_.gang && (kind == RequestKind::kStart || kind == RequestKind::kImageInfo)) {
        // Released while sockets are fitted and no update is due; masked otherwise.
        MaskButtons(FittedSockets() == 0 || state_.updateRequired ? 1 : 0);
        return;
    }
    if (kind == RequestKind::kButtonMask) {
        view_.StartButtonPoll(session_->DefaultSetPresent != 0 && !state_.updateRequired);
    }
    if (kind == RequestKind::kStartButton && session_->StartButtonInfo != 0) {
        // The operator pressed the writer's start button.
        quiet_ = false;
        Send(RequestKind::kEpv);
        return;
    }
    BackToIdle();
}

uint32_t SessionEngine::FittedSockets() const {
    uint32_t fitted = 0;
    for (uint32_t i = 0; i < variant_.sockets; ++i) fitted += session_->SocketEnabled[i] ? 1 : 0;
    return fitted;
}

void SessionEngine::MaskButtons(uint8_t mask) {
    session_->ButtonMask = mask;
    BackToIdle();
    Send(RequestKind::kButtonMask);
}

void SessionEngine::PollStartButton() {
    if (!session_ || tracker_ || !state_.idle || state_.linkLost || state_.updateRequired) return;
    Send(RequestKind::kStartButton);
}

void SessionEngine::OnStartTimeout() {
    view_.SetStartTimer(false);
    if (tracker_ && tracker_->request().kind == RequestKind::kStart) {
        LinkLost(TextOf(ShellText::StartTimeout, language_));
    }
}

void SessionEngine::CheckVersions() {
    if (!variant_.gang) {
        if (!singleVersionChecked_ && qel::commands::SingleWriterFirmwareOld(*session_)) {
            boxes_.Show(BoxIcon::Error, "Warning", TextOf(ShellText::SingleFirmwareOld, language_));
        }
        singleVersionChecked_ = true;
        return;
    }
    const qel::commands::GangVersionCheck check = qel::commands::CheckGangVersions(*session_);
    if (check.writerFirmwareOld) {
        boxes_.Show(BoxIcon::Error, "Warning", TextOf(ShellText::WriterFirmwareOld, language_));
    }
    state_.updateRequired = check.UpdateRequired();
    if (!state_.updateRequired) return;
    boxes_.Show(BoxIcon::Error, "Warning",
                TextOf(check.sockets == qel::commands::SocketVersionCheck::kDiffering
                           ? ShellText::UnitVersionsDiffer
                           : ShellText::UnitFirmwareOld,
                       language_));
    // The writer commands stay off until the units' firmware is updated.
}

void SessionEngine::ShowStartResult() {
    view_.ShowPanel(PanelFrom(*session_, language_, variant_.gang));
    for (uint32_t i = 0; i < variant_.sockets; ++i) {
        const qel::commands::SocketVersion version = qel::commands::SocketVersionOf(*session_, i);
        session_->SocketEnabled[i] = version.fitted ? 1 : 0;
        view_.ShowSocketPicture(int(i),
                                version.fitted ? SocketPicture::Normal : SocketPicture::Empty);
        about_.sockets[i].reset();
        if (version.fitted) {
            about_.sockets[i] =
                SocketVersion{version.major, version.minor, uint16_t(session_->SocketValues[i])};
        }
    }
    about_.serialNumber = Field(session_->DeviceSerial, sizeof session_->DeviceSerial);
    about_.writerVersion = qel::commands::WriterVersionLabel(*session_);
}

void SessionEngine::Failure(const Record& record, const Outcome& outcome, bool duringReset) {
    if (outcome.kind == OutcomeKind::kLinkFailure) {
        LinkLost(duringReset ? Format("%s [Error Code : %02x]", record.text.c_str(), record.err)
                             : std::string(TextOf(ShellText::UsbError, language_)));
        return;
    }
    if (variant_.gang && record.dstCmd == kSerialEpvNumber) ShowSerialResults();
    const auto rule = FailureRuleFor(variant_.gang, record.dstCmd, record.dstSts, record.err);
    if (!rule) {
        TargetFailure(record, {});
        return;
    }
    std::string text;
    if (rule->source == FailureText::kShell) text = TextOf(rule->text, language_);
    if (rule->source == FailureText::kRecord) text = record.text;
    if (rule->source == FailureText::kWriterError) {
        text = qel::messages::WriterErrorText(record.err, language_ == Language::English,
                                              variant_.product);
    }
    switch (rule->effect) {
        case FailureEffect::kStorageBroken:
            LinkLost(text);
            return;
        case FailureEffect::kDeleteDefault:
        case FailureEffect::kDeleteAbnormal: {
            // The writer cannot start from settings it cannot read: they are deleted, and the
            // deletion's completion starts the session again.
            // A second read fault before a start succeeded again means the deletion did not
            // help: the storage is broken, and deleting on would loop without end.
            if (storageRepairTried_) {
                LinkLost(TextOf(ShellText::NandHardwareBroke, language_));
                return;
            }
            storageRepairTried_ = true;
            const bool abnormal = rule->effect == FailureEffect::kDeleteAbnormal;
            boxes_.Show(BoxIcon::Error, variant_.product, text);
            Trace(abnormal
                      ? std::string("Abnormal setting files removed after a storage read error")
                      : Format("Default setting file %u removed after a storage read error",
                               session_->DefaultSetNumber));
            session_->DeleteSetNumber = uint8_t(session_->DefaultSetNumber);
            session_->DeleteMode = abnormal ? kDeleteAbnormalSlots : 0;
            Send(RequestKind::kSetDelete);
            return;
        }
        case FailureEffect::kSocketFault:
            // The commands stay off until the units' firmware is updated.
            state_.updateRequired = true;
            break;
        case FailureEffect::kCommandsOn:
            state_.updateRequired = false;
            break;
        case FailureEffect::kClearDefault:
            session_->DefaultSetPresent = 0;
            break;
        case FailureEffect::kClearImage:
            session_->ImageCrc = 0;
            break;
        case FailureEffect::kClearDefaultAndImageView: {
            PanelTexts panel = PanelFrom(*session_, language_, variant_.gang);
            panel.hexName.clear();
            panel.hexStamp.clear();
            panel.hexCrc.clear();
            view_.ShowPanel(panel);
            session_->DefaultSetPresent = 0;
            break;
        }
        case FailureEffect::kMessage:
            break;
    }
    TargetFailure(record, text);
}

void SessionEngine::TargetFailure(const Record& record, std::string text) {
    const bool english = language_ == Language::English;
    const bool ownText = !text.empty();
    if (variant_.gang &&
        record.dstCmd == qel::commands::RequestFor(RequestKind::kDeviceChecksum, true)->number) {
        ShowDeviceResults(RequestKind::kDeviceChecksum);  // the sockets that did finish
    }
    for (uint32_t i = 0; i < variant_.sockets; ++i) {
        const SocketState& socket = session_->Sockets[i];
        if (!session_->SocketEnabled[i] || socket.Active != 1 || socket.SocketError == 0) continue;
        if (!ownText) {
            text += Format("KV %d : %s  \n", int(i + 1),
                           qel::messages::TargetStatusText(socket.SocketError, english));
        }
        if (socket.SocketError == kNoneTileCode) {
            view_.ShowSocketPicture(int(i), SocketPicture::Absent);
        }
    }
    if (text.empty()) text = record.text;
    boxes_.Show(BoxIcon::Error, variant_.product, text);
    view_.ShowProgress(0);
    if (variant_.gang && !quiet_) {
        // A failed poll leaves the writer's buttons masked: release them while sockets are there.
        MaskButtons(FittedSockets() == 0 ? 1 : 0);
        return;
    }
    BackToIdle();
}

void SessionEngine::ShowDeviceResults(RequestKind kind) {
    const DeviceResultView shown =
        DeviceResultsOf(*session_, kind, variant_.gang, variant_.sockets);
    for (const CellText& cell : shown.cells)
        view_.ShowSocketCell(cell.socket, cell.cell, cell.text);
    // Shown even while the trace is off: the single writer has no cells for them.
    for (const std::string& line : shown.traced) view_.AppendTrace(line);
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
    RunPending();
}

bool SessionEngine::RunPending() {
    if (!pending_ || tracker_) return false;
    const RequestKind kind = *pending_;
    pending_.reset();
    Send(kind);
    return true;
}

}  // namespace qelshell
