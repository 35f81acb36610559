// QelHexOpen / QelHexGetProg / QelHexClose: one image load on a thread of its own; and
// QelHexGetFault, where and why a load failed.
#include "devctl/qel.h"
#include "files/hex_load_lifecycle.h"

QEL_API HexLoadContext* QelHexOpen(const char* file, QelWindow* window, uint32_t message,
                                   const char* secondName, uint32_t linkHandle,
                                   uint32_t markerMode) {
    try {
        return qel::files::OpenImageLoad(
            {file, window, message, secondName, linkHandle, markerMode},
            qel::files::StandardLoadSteps());
    } catch (...) {  // no memory or no thread: the load cannot start
        return nullptr;
    }
}

QEL_API HexProgressRecord* QelHexGetProg(HexLoadContext* context) {
    if (context == nullptr || context->Internals == nullptr) return nullptr;
    std::lock_guard lock(context->Internals->share->ringLock);
    const uint32_t index = context->HexReadIndex % QelRING_SIZE;
    context->HexReadIndex = (index + 1) % QelRING_SIZE;
    return &context->HexRing[index];
}

QEL_API void QelHexClose(HexLoadContext* context) {
    qel::files::CloseImageLoad(context, qel::files::kCloseWait);
}

QEL_API uint32_t QelHexGetFault(HexLoadContext* context, HexLoadFault* fault) {
    if (context == nullptr || context->Internals == nullptr || fault == nullptr)
        return QelERR_NULL_HANDLE;
    std::lock_guard lock(context->Internals->share->ringLock);
    *fault = context->Internals->share->fault;
    return QelOK;
}
