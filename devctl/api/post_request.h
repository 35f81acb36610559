// The common shape of the command exports: copy the inputs under the session lock, then queue
// the request for the worker.
#pragma once

#include <mutex>

#include "session/session_internals.h"

namespace qel::api {

template <typename Copy>
uint32_t PostRequest(SessionBlock* session, uint32_t message, Copy copy) {
    if (!session) return QelERR_NULL_HANDLE;
    {
        std::lock_guard lock(session->Internals->blockLock);
        copy();
    }
    session->Internals->queue.Post(message);
    return QelOK;
}

inline uint32_t PostRequest(SessionBlock* session, uint32_t message) {
    return PostRequest(session, message, [] {});
}

template <typename Copy>
uint32_t CopyOnly(SessionBlock* session, Copy copy) {
    if (!session) return QelERR_NULL_HANDLE;
    std::lock_guard lock(session->Internals->blockLock);
    copy();
    return QelOK;
}

void StopWorkerAndFree(SessionBlock* session);

}  // namespace qel::api
