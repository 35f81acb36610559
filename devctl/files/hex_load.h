// One image load: the state the caller's side and the loader thread share, and the thread's run.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

#include "devctl/qel.h"
#include "files/large_buffer.h"
#include "files/loader_queue.h"
#include "files/posix_file.h"

namespace qel::files {

// Owned jointly by the caller's side (through QelLoaderInternals) and by the loader thread;
// whichever lets go last frees the context and its buffers. So a close that stops waiting for a
// slow thread never frees memory the thread can still touch.
struct LoadShare {
    explicit LoadShare(HexLoadContext* loadContext);
    ~LoadShare();
    LoadShare(const LoadShare&) = delete;
    LoadShare& operator=(const LoadShare&) = delete;

    HexLoadContext* context;  // owned; its Image and FileText point into the buffers below
    LargeBuffer fileText;
    LargeBuffer image;
    UniqueFd file;  // open from QelHexOpen until the text is read
    LoaderQueue queue;

    std::mutex ringLock;   // the ring, the notification, `closed` and `fault`
    bool closed = false;   // set by the close: the window may be gone, post nothing more
    HexLoadFault fault{};  // where and why the text was refused

    std::mutex doneLock;
    std::condition_variable doneChanged;
    bool threadDone = false;
};

struct StepOutcome {
    bool stopped = false;  // quit arrived: end without a report
    uint32_t error = QelOK;
};
using LoadStep = StepOutcome (*)(LoadShare&);

// Read the text, prepare the image, parse and summarise.
std::span<const LoadStep> StandardLoadSteps();

// The loader thread's body: the steps (quit is taken between them), one report, then waiting
// for quit.
void RunLoader(LoadShare& share, std::span<const LoadStep> steps);

// Loads whose memory is not yet released, whoever holds it.
size_t LiveLoadCount();

}  // namespace qel::files

struct QelLoaderInternals {
    std::shared_ptr<qel::files::LoadShare> share;
    std::thread thread;
};
