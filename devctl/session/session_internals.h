// The library-private part of a session: worker thread, request queue, the lock that guards the
// argument copies and the progress ring, and the open USB link.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "devctl/qel.h"
#include "usb/usb_driver.h"
#include "worker/message_queue.h"

struct QelSessionInternals {
    std::mutex blockLock;  // argument copies, ring posts and fetches; never held across USB I/O
    qel::worker::MessageQueue queue;
    std::unique_ptr<qel::usb::UsbPort> link;  // owned by the worker thread
    // Queue mark taken when the worker last published a record: requests posted before it
    // arrived while the operation ran; later ones may answer that record.
    uint64_t publishMark = 0;

    // Hand-over at close: a closer that gives up waiting leaves the block to the worker, which
    // frees it when it finally ends, so nothing it still touches is freed under it.
    std::thread thread;
    std::mutex lifeLock;
    std::condition_variable ended;
    bool workerEnded = false;
    bool orphaned = false;
};

namespace qel {

inline QelSessionInternals& Internals(SessionBlock& session) {
    return *session.Internals;
}
inline bool English(const SessionBlock& session) {
    return session.EnglishMessages != 0;
}

}  // namespace qel
