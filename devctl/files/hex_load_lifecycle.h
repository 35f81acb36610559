// Starting and ending an image load. The exports use the standard steps and a 3000 ms close;
// tests pass their own.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

#include "devctl/qel.h"
#include "files/hex_load.h"

namespace qel::files {

struct LoadRequest {
    const char* file = nullptr;
    QelWindow* window = nullptr;
    uint32_t message = 0;
    const char* secondName = nullptr;
    uint32_t linkHandle = 0;
    uint32_t markerMode = 0;
};

inline constexpr auto kCloseWait = std::chrono::milliseconds(3000);

// Null when the file is missing or not a regular file, does not start with ':' or 'S', or the
// context, the text buffer or the thread cannot be had. `steps` must outlive the load.
HexLoadContext* OpenImageLoad(const LoadRequest& request, std::span<const LoadStep> steps);

// Posts quit and waits up to `wait` for the thread. Returns false when it gave up: the thread
// then owns the load and releases it when it ends. Nothing is posted to the window afterwards.
bool CloseImageLoad(HexLoadContext* context, std::chrono::milliseconds wait);

}  // namespace qel::files
