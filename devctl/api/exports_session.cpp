// Session exports: open, close, progress fetch, set-up copies and the log writer.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "api/post_request.h"
#include "devctl/variant.h"
#include "session/session_internals.h"
#include "util/byte_io.h"
#include "worker/progress.h"
#include "worker/worker.h"

namespace {

// How long closing waits for the worker to end; after that the thread is detached and frees the
// session itself.
constexpr auto kCloseWait = std::chrono::milliseconds(3000);
// The caller's set-up record must hold at least this many bytes: the link set-up is taken from its
// start, the option byte from offset 18, the sequence flags from 19 and a word from 24.
constexpr size_t kSetupRecordSize = 28;

// The worker thread's body: runs the loop, then either signals the closer or, when the closer
// gave up waiting, frees the session itself.
void WorkerMain(SessionBlock* session) {
    // workerEnded and orphaned are both handled under lifeLock, so exactly one side frees: either
    // the closer sees workerEnded in time and frees, or it has already set orphaned and the worker
    // frees here.
    qel::worker::Run(*session);
    QelSessionInternals* internals = session->Internals;
    bool freeHere;
    {
        std::lock_guard lock(internals->lifeLock);
        internals->workerEnded = true;
        freeHere = internals->orphaned;
    }
    // The closer's wait rechecks workerEnded, so a notify sent before the closer starts waiting is
    // not lost.
    internals->ended.notify_all();
    if (freeHere) {
        delete internals;
        delete session;
    }
}

// Sequence flags arrive with bit 2 first: bit 2 -> 1, bit 1 -> 2, bit 0 -> 4.
uint8_t MapSequenceFlags(uint8_t flags) {
    // Swaps bit 0 and bit 2, keeps bit 1 and drops bits 3 and up: 0b001 gives 0b100, and 0b110
    // gives 0b011.
    return uint8_t((flags >> 2 & 1) | (flags & 2) | (flags << 2 & 4));
}

void CopySetup(SessionBlock& session, const void* setup) {
    // A null set-up leaves the block's settings as they are, and a reset then runs with them.
    if (!setup) return;
    // Exactly kSetupRecordSize bytes are read once, and every field is then taken from this local
    // copy.
    uint8_t bytes[kSetupRecordSize];
    std::memcpy(bytes, setup, sizeof bytes);
    // The link set-up is the first sizeof LinkSetup bytes of the record.
    std::memcpy(session.LinkSetup, bytes, sizeof session.LinkSetup);
    session.CommandOptions = bytes[18];
    session.SequenceFlags = MapSequenceFlags(bytes[19]);
    // memcpy reads the word at offset 24 without needing it to be aligned.
    std::memcpy(&session.LinkSetupWord, bytes + 24, sizeof session.LinkSetupWord);
}

}  // namespace

namespace qel::api {

// Stops the worker: waits for it up to kCloseWait, then leaves the block to it.
void StopWorkerAndFree(SessionBlock* session) {
    // The quit message is queued first; the wait then runs under lifeLock until the worker sets
    // workerEnded.
    QelSessionInternals* internals = session->Internals;
    internals->queue.Post(QelMSG_QUIT);
    std::unique_lock lock(internals->lifeLock);
    // If the worker ended in time, the thread is joined and both allocations are freed here.
    if (internals->ended.wait_for(lock, kCloseWait, [&] { return internals->workerEnded; })) {
        lock.unlock();
        internals->thread.join();
        delete internals;
        delete session;
        return;
    }
    {
        // The caller may destroy its window once we return: the worker must not notify it again.
        std::lock_guard blockLock(internals->blockLock);
        // Cleared under blockLock, the lock the exports hold when they write into the block.
        session->NotifyWindow = nullptr;
    }
    // lifeLock is still held after the timed-out wait, so the worker cannot set workerEnded in
    // between; it will read orphaned as true and free both. The caller must not use the session
    // after this returns.
    internals->orphaned = true;
    internals->thread.detach();
}

}  // namespace qel::api

QEL_API int QelGetVersion(void) {
    // The interface version of the variant this library was built for.
    return qel::kTraits.interfaceVersion;
}

QEL_API SessionBlock* QelFlshOpen(QelWindow* window, uint32_t message, const char* name) {
    // The nothrow forms make a failed allocation return null instead of throwing out of the
    // export.
    auto* session = new (std::nothrow) SessionBlock();
    if (!session) return nullptr;
    qel::CopyText(session->SessionName, name);
    session->NotifyWindow = window;
    session->NotifyMessage = message;
    // Every field is set before the worker thread starts and reads the block: link closed, both
    // ring indices zero, state idle.
    session->LinkHandle = QelLINK_CLOSED;
    session->ReadIndex = session->WriteIndex = 0;
    session->State = QelSEQ_IDLE;
    session->Internals = new (std::nothrow) QelSessionInternals();
    if (!session->Internals) {
        delete session;
        return nullptr;
    }
    // Thread creation failure throws std::system_error; both allocations are then freed and null
    // is returned.
    try {
        session->Internals->thread = std::thread(WorkerMain, session);
    } catch (const std::system_error&) {
        delete session->Internals;
        delete session;
        return nullptr;
    }
    return session;
}

QEL_API void QelFlshClose(SessionBlock* session) {
    // A null session is ignored; the handle must not be used after this call.
    if (session) qel::api::StopWorkerAndFree(session);
}

QEL_API ProgressRecord* QelFlshGetProg(SessionBlock* session) {
    // Null for a null session; otherwise the worker's Fetch supplies the record.
    return session ? qel::worker::Fetch(*session) : nullptr;
}

QEL_API uint32_t QelFlshReset(SessionBlock* session, const void* setup) {
    // The set-up is copied under blockLock before QelMSG_RESET is queued, so the worker never sees
    // a half-written set-up.
    return qel::api::PostRequest(session, QelMSG_RESET, [&] { CopySetup(*session, setup); });
}

QEL_API uint32_t QelUSBOpen(SessionBlock* session, const void* setup) {
    return qel::api::PostRequest(session, QelMSG_RESET, [&] {
        CopySetup(*session, setup);
        // Posts the same reset message as QelFlshReset, but clears the sequence flags after the
        // set-up copy.
        session->SequenceFlags = 0;
    });
}

QEL_API uint32_t QelFlshCmdOpt(SessionBlock* session, uint8_t options) {
    // Nothing is queued; the new options stay in the block for the requests that follow.
    return qel::api::CopyOnly(session, [&] { session->CommandOptions = options; });
}

QEL_API uint32_t QelFlshSeqFlg(SessionBlock* session, uint8_t flags) {
    // The flags are remapped the same way as byte 19 of a set-up record.
    return qel::api::CopyOnly(session, [&] { session->SequenceFlags = MapSequenceFlags(flags); });
}

QEL_API uint32_t QelFlshAbort(SessionBlock* session, const ParameterRecord* parameters) {
    return qel::api::PostRequest(session, QelMSG_ABORT, [&] {
        // The whole record is copied; a null pointer keeps the parameters already in the block.
        if (parameters) session->Parameters = *parameters;
    });
}

QEL_API uint32_t QelFlshModeChange(SessionBlock* session, const ParameterRecord* parameters,
                                   uint32_t mode) {
    return qel::api::PostRequest(session, QelMSG_MODE_CHANGE, [&] {
        if (parameters) session->Parameters = *parameters;
        // The mode is stored even when the parameters pointer is null.
        session->ModeArgument = mode;
    });
}

QEL_API uint32_t QelFlshV850Self(SessionBlock* session, const ParameterRecord* parameters) {
    return qel::api::PostRequest(session, QelMSG_V850_SELF, [&] {
        // Same rule as abort: a null pointer keeps the stored parameters.
        if (parameters) session->Parameters = *parameters;
    });
}

QEL_API void QelLogWrite(const char* fileName, const char* format, ...) {
    // Writes nothing when either pointer is null.
    if (!fileName || !format) return;
    char text[256];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the full length the text would need, so longer text is cut: a length of
    // 300 writes 255 bytes, and a negative result writes nothing. No line break is added.
    int length = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0) return;
    size_t size = std::min<size_t>(size_t(length), sizeof text - 1);
    // O_APPEND places each write at the current end; the file is created with mode 0644, less the
    // process umask.
    int fd = open(fileName, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;  // the log is best effort: a caller has no channel for its failure
    flock(fd, LOCK_EX);  // one line at a time when several processes share a log
    const char* p = text;
    // write may take fewer bytes than asked, so the loop resumes where it stopped; an error or a
    // zero-byte write abandons the rest of the line.
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n <= 0) break;
        p += n;
        size -= size_t(n);
    }
    flock(fd, LOCK_UN);
    close(fd);
}
