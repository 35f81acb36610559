#include "worker/worker.h"

#include "devctl/variant.h"
#include "messages/messages.h"
#include "session/link.h"
#include "session/session_internals.h"
#include "worker/progress.h"
#include "worker/steps.h"

namespace qel::worker {
namespace {

inline constexpr uint32_t kNoState = 0xFFFFFFFF;

// What the idle worker does with each request. Requests that enter a state need an open link;
// some announce themselves with a record before their step runs.
struct EntryRow {
    uint32_t message;
    uint32_t state;  // kNoState: handled by the entry action alone
    const char* title = nullptr;
    const char* text = nullptr;
    uint32_t percent = 0;
};

constexpr uint32_t kFirmwareState = kGang ? QelSEQ_FIRMUPDATE : QelSEQ_SBUTTONINFO;

constexpr EntryRow kEntries[] = {
    {QelMSG_RESET, QelSEQ_RESET},
    {QelMSG_DEVICE_INFO, kNoState},
    {QelMSG_PROGRESS, QelSEQ_PROGRESS},
    {QelMSG_EPV, QelSEQ_EPV},
    {QelMSG_EXPEPV, QelSEQ_EXPEPV},
    {QelMSG_BLANK, QelSEQ_BLANK},
    {QelMSG_ERASE, QelSEQ_ERASE},
    {QelMSG_PROGRAM, QelSEQ_PROGRAM, "Program ...", "PROGRAM Command ...", 20},
    {QelMSG_VERIFY, QelSEQ_VERIFY, "Verify ...", "VERIFY Command ...", 20},
    {QelMSG_SECURITY, QelSEQ_SECURITY},
    {QelMSG_CHECKSUM, QelSEQ_CHECKSUM},
    {QelMSG_FLASH_CHECKSUM, QelSEQ_FLASHCHECKSUM},
    {QelMSG_SIGNATURE, QelSEQ_SIGNATURE},
    {QelMSG_ABORT, kNoState},
    {QelMSG_START, QelSEQ_START, "Initialization ...", "Initialization ...", 1},
    {QelMSG_PRM_SEND, QelSEQ_PRMSEND, "Parameter File Download ...",
     "PRM File Download Command ...", 1},
    {QelMSG_PRM_UPLOAD, QelSEQ_PRMUPLOAD},
    {QelMSG_PRM_LIST, QelSEQ_PRMLIST},
    {QelMSG_SET_SEND, QelSEQ_SETSEND, "Setting File Download ...", "SET File Download Command ...",
     1},
    {QelMSG_SET_UPLOAD, QelSEQ_SETUPLOAD},
    {QelMSG_SET_LIST, QelSEQ_SETLIST},
    {QelMSG_SET_PRM_UPLOAD, QelSEQ_SETPRMUPLOAD},
    {QelMSG_HEX_DOWNLOAD, QelSEQ_HEXDOWNLOAD, "HEX File Download ...",
     "HEX File Download Command ...", 1},
    {QelMSG_HEX_UPLOAD, QelSEQ_HEXUPLOAD},
    {QelMSG_HEX_INFO, QelSEQ_HEXINFO},
    {QelMSG_READ, QelSEQ_READ},
    {QelMSG_LOG_INFO, QelSEQ_LOGINFO},
    {QelMSG_LOG_CLEAR, QelSEQ_LOGCLEAR},
    {QelMSG_PRM_SET_LIST, QelSEQ_PRMSETLIST},
    {QelMSG_SET_DELETE, QelSEQ_SETDELETE},
    {QelMSG_SET_DEFAULT_GET, QelSEQ_SETDEFAULTGET},
    {QelMSG_SET_DEFAULT_SET, QelSEQ_SETDEFAULTSET},
    {QelMSG_FIRM_UPDATE, kFirmwareState, "Firmware Update ...", "Firmware Update Command ...", 1},
    {QelMSG_BUILD_NO, QelSEQ_BUILDNO},
    {QelMSG_GUI_QUIT, QelSEQ_GUIQUIT},
    {QelMSG_SBTN_INFO, QelSEQ_SBUTTONINFO},
    {QelMSG_BTN_MASK, QelSEQ_BTNMASK},
};

const EntryRow* FindEntry(uint32_t message) {
    for (const EntryRow& row : kEntries)
        if (row.message == message) return &row;
    return nullptr;
}

void EnterState(SessionBlock& session, uint32_t state) {
    session.State = state;
    session.StepPending = 1;
}

uint32_t EnterReset(SessionBlock& session) {
    if (!session::LinkIsOpen(session)) {
        if (uint32_t failure = session::OpenLink(session)) return failure;
    }
    EnterState(session, QelSEQ_RESET);
    return QelOK;
}

// Requests that are taken while idle but do nothing (mode change, V850 self programming and
// the unassigned numbers of the device-command range).
bool IsIgnored(uint32_t message) {
    return message > QelMSG_ABORT && message <= QelMSG_LAST_DROPPED_WHILE_BUSY;
}

void ReportEntryFailure(SessionBlock& session, uint32_t code) {
    ReportFailure(session, code, session.DstSts, nullptr,
                  messages::ResultText(code, English(session)));
}

// Replaces the step of a request that was aborted while the previous operation ran.
void RunAbortHandler(SessionBlock& session) {
    session.StepPending = 0;
    session.State = QelSEQ_IDLE;
    // Cleared before the final record: the caller reads the block once that record arrived.
    session.AbortRequested = 0;
    Post(session, 0, 100, 100, "%s", messages::FixedText(messages::Fixed::SequenceAborted, true));
}

void RunStep(SessionBlock& session) {
    Step step = StepFor(session.State);
    if (!step) {
        session.StepPending = 0;
        return;
    }
    if (session.AbortRequested) {
        RunAbortHandler(session);
        return;
    }
    // Every operation of this library finishes in one step.
    step(session);
    session.StepPending = 0;
}

}  // namespace

uint32_t Enter(SessionBlock& session, uint32_t message) {
    if (message == QelMSG_RESET) return EnterReset(session);
    if (message == QelMSG_DEVICE_INFO) return session::ReadDeviceInformation(session);
    if (message == QelMSG_ABORT) {
        Post(session, 0, 100, 100, "%s", messages::FixedText(messages::Fixed::AbortOk, true));
        return QelOK;
    }
    if (IsIgnored(message)) return QelOK;
    const EntryRow* row = FindEntry(message);
    if (!row || row->state == kNoState) return QelOK;
    if (!session::LinkIsOpen(session)) return QelERR_LINK_CLOSED;
    if (row->text) {
        SetTitle(session, row->title);
        Post(session, 0, row->percent, 100, "%s", row->text);
    }
    EnterState(session, row->state);
    return QelOK;
}

// Looks at the requests that arrived while an operation ran (before its last record was
// published): quit ends the worker (false), abort is remembered for the next operation, other
// device requests are dropped. Requests from the initialization on, and requests posted in
// answer to the operation's last record, stay queued for the idle worker.
static bool DrainWhileBusy(SessionBlock& session, uint64_t mark) {
    QelSessionInternals& internals = Internals(session);
    while (auto message =
               internals.queue.TakeInRange(QelMSG_FIRST, QelMSG_LAST_DROPPED_WHILE_BUSY, mark)) {
        if (*message == QelMSG_QUIT) return false;
        if (*message == QelMSG_ABORT) session.AbortRequested = 1;
    }
    return true;
}

void Run(SessionBlock& session) {
    QelSessionInternals& internals = Internals(session);
    // State, StepPending and AbortRequested start as QelFlshOpen set them, before this thread
    // began: writing them again here would race with a caller reading the fresh block.
    for (;;) {
        uint32_t message = internals.queue.WaitInRange(QelMSG_FIRST, kTraits.lastQueueMessage);
        if (message == QelMSG_QUIT) return;
        if (message < QelMSG_QUIT || message > kTraits.lastThreadMessage) continue;
        if (uint32_t failure = Enter(session, message)) ReportEntryFailure(session, failure);
        if (session.State == QelSEQ_IDLE) continue;
        // A state was entered: its step runs in the same pass.
        internals.publishMark = UINT64_MAX;
        RunStep(session);
        const uint64_t mark =
            internals.publishMark != UINT64_MAX ? internals.publishMark : internals.queue.Mark();
        const bool goOn = DrainWhileBusy(session, mark);
        session.State = QelSEQ_IDLE;
        if (!goOn) return;
    }
}

}  // namespace qel::worker
