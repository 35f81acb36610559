/*
 * Opens and closes one image load. The open refuses a file that is not regular, exceeds 32 bits in
 * size or does not start with ':' or 'S', then fills a new context owned by a shared LoadShare and
 * starts the loader thread. That thread holds its own reference to the share, as does the caller's
 * QelLoaderInternals. The close marks the share closed, posts quit, then joins the thread or, past
 * the wait, detaches it.
 */
#include "files/hex_load_lifecycle.h"

#include <ctime>
#include <limits>
#include <memory>
#include <new>
#include <system_error>

#include "util/byte_io.h"

namespace qel::files {
namespace {

// Copies the file's local modified time into every ring record, so each record posted later
// carries it; if conversion fails the records are left unchanged.
void StampFileTime(HexLoadContext& context, time_t modified) {
    std::tm local{};
    if (localtime_r(&modified, &local) == nullptr) return;
    for (HexProgressRecord& record : context.HexRing) {
        // tm fields count months from 0, so tm_mon 0 becomes month 1.
        record.FileYear = uint32_t(local.tm_year + 1900);
        record.FileMonth = uint32_t(local.tm_mon + 1);
        record.FileDay = uint32_t(local.tm_mday);
        record.FileHour = uint32_t(local.tm_hour);
        record.FileMinute = uint32_t(local.tm_min);
        record.FileSecond = uint32_t(local.tm_sec);
    }
}

// Only texts that begin like an Intel HEX or S-record file are loaded.
bool StartsLikeImageText(int fd) {
    uint8_t first = 0;
    // An empty file reads 0 bytes and is refused.
    auto read = ReadAt(fd, std::span(&first, 1), 0);
    return read && *read == 1 && (first == ':' || first == 'S');
}

void StartThread(const std::shared_ptr<LoadShare>& share, QelLoaderInternals& internals,
                 std::span<const LoadStep> steps) {
    // The lambda copies the shared_ptr, so a detached thread keeps the share alive; threadDone is
    // set under doneLock so the close's wait sees it.
    internals.thread = std::thread([share, steps] {
        RunLoader(*share, steps);
        {
            std::lock_guard lock(share->doneLock);
            share->threadDone = true;
        }
        share->doneChanged.notify_all();
    });
}

}  // namespace

HexLoadContext* OpenImageLoad(const LoadRequest& request, std::span<const LoadStep> steps) {
    auto opened = OpenRegularFile(request.file);
    if (!opened) return nullptr;
    if (uint64_t(opened->info.st_size) > std::numeric_limits<uint32_t>::max()) return nullptr;
    if (!StartsLikeImageText(opened->fd.Get())) return nullptr;

    auto* context = new (std::nothrow) HexLoadContext();
    if (context == nullptr) return nullptr;
    // From here an early null return drops the only reference, and ~LoadShare frees the context.
    auto share = std::make_shared<LoadShare>(context);  // owns the context from here on
    CopyText(context->FileName, request.file);
    if (request.secondName != nullptr) CopyText(context->SecondName, request.secondName);
    StampFileTime(*context, opened->info.st_mtime);
    context->FileSize = uint32_t(opened->info.st_size);
    share->fileText = LargeBuffer::Allocate(context->FileSize);
    if (!share->fileText) return nullptr;
    context->FileText = share->fileText.data();
    context->NotifyWindow = request.window;
    context->NotifyMessage = request.message;
    context->LinkHandle = request.linkHandle;
    context->MarkerMode = request.markerMode;
    share->file = std::move(opened->fd);

    auto internals = std::make_unique<QelLoaderInternals>();
    internals->share = share;
    StartThread(share, *internals, steps);
    // The close takes this back into a unique_ptr.
    context->Internals = internals.release();
    return context;
}

bool CloseImageLoad(HexLoadContext* context, std::chrono::milliseconds wait) {
    if (context == nullptr || context->Internals == nullptr) return true;
    std::unique_ptr<QelLoaderInternals> internals(context->Internals);
    LoadShare& share = *internals->share;
    {
        std::lock_guard lock(share.ringLock);
        // Report takes the same lock, so it either posts before this or sees closed and posts
        // nothing.
        share.closed = true;
    }
    share.queue.Post(QelMSG_QUIT);
    bool ended;
    {
        std::unique_lock lock(share.doneLock);
        ended = share.doneChanged.wait_for(lock, wait, [&] { return share.threadDone; });
    }
    if (ended)
        internals->thread.join();
    else
        internals->thread.detach();  // its own reference keeps the load alive until it ends
    return ended;
}

}  // namespace qel::files
