#include "worker/progress.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "messages/messages.h"
#include "session/session_internals.h"
#include "util/byte_io.h"

namespace qel::worker {
namespace {

// Caller holds blockLock. Publishes the pending record and notifies the window. Notifying under
// the lock lets a closing session detach the window for good (PostMessage never blocks).
void PublishLocked(SessionBlock& session, uint32_t err, uint32_t percent, uint32_t total) {
    ProgressRecord& record = session.ProgressRing[session.WriteIndex % QelRING_SIZE];
    record.Seq = session.State;
    record.Err = err;
    record.Val = std::min<uint32_t>(percent, 100);
    record.Max = total;
    session.WriteIndex = (session.WriteIndex + 1) % QelRING_SIZE;
    Internals(session).publishMark = Internals(session).queue.Mark();
    // Read once: the caller may redirect notifications at any time.
    QelWindow* window = session.NotifyWindow;
    if (window) window->PostMessage(session.NotifyMessage);
}

}  // namespace

ProgressRecord& Pending(SessionBlock& session) {
    return session.ProgressRing[session.WriteIndex % QelRING_SIZE];
}

void SetTitle(SessionBlock& session, const char* title) {
    CopyText(Pending(session).Title, title);
}

void CopyDstSts(SessionBlock& session, bool alsoDstCmd) {
    ProgressRecord& record = Pending(session);
    record.DstSts = session.DstSts;
    if (alsoDstCmd) record.DstCmd = session.DstSts;
}

void Post(SessionBlock& session, uint32_t err, uint32_t percent, uint32_t total, const char* format,
          ...) {
    {
        std::lock_guard lock(Internals(session).blockLock);
        ProgressRecord& record = Pending(session);
        va_list args;
        va_start(args, format);
        vsnprintf(record.Text, sizeof record.Text, format, args);
        va_end(args);
        PublishLocked(session, err, percent, total);
    }
}

void ReportFailure(SessionBlock& session, uint32_t err, uint32_t dstCmd, const char* title,
                   const char* text) {
    ReportFailure(session, err, session.DstSts, dstCmd, title, text);
}

void ReportFailure(SessionBlock& session, uint32_t err, uint32_t dstSts, uint32_t dstCmd,
                   const char* title, const char* text) {
    // A writer status of 0 is neither "normal" nor an error code. Reported as it stands, the
    // failure record would read as a success.
    if (err == QelOK) {
        err = QelERR_UNEXPECTED;
        if (!text || !*text) text = messages::WriterErrorText(err, English(session));
    }
    {
        std::lock_guard lock(Internals(session).blockLock);
        ProgressRecord& record = Pending(session);
        if (title) CopyText(record.Title, title);
        CopyText(record.Text, text ? text : "");
        record.DstSts = dstSts;
        record.DstCmd = dstCmd;
        PublishLocked(session, err, 100, 100);
    }
}

ProgressRecord* Fetch(SessionBlock& session) {
    std::lock_guard lock(Internals(session).blockLock);
    uint32_t index = session.ReadIndex % QelRING_SIZE;
    ProgressRecord* record = &session.ProgressRing[index];
    session.ReadIndex = index + 1;
    if (session.ReadIndex == QelRING_SIZE) {
        session.ReadIndex = 0;
        // Clear stale texts so a record whose operation sets no title does not show an old one.
        // Records already published but not yet fetched (0 .. WriteIndex-1 after the wrap) and
        // the one being filled (WriteIndex) keep their texts: clearing them would lose messages
        // when the reader runs behind.
        for (uint32_t i = session.WriteIndex + 1; i < QelRING_SIZE - 1; ++i) {
            session.ProgressRing[i].Title[0] = '\0';
            session.ProgressRing[i].Text[0] = '\0';
        }
    }
    return record;
}

}  // namespace qel::worker
