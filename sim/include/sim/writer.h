// A simulated writer behind a byte stream, the way the host sees a writer over USB: the host
// writes request bytes with FromHost and reads answer bytes with ToHost. Thread-safe: one thread
// may write while another reads.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>

#include "sim/frame.h"
#include "sim/nand.h"
#include "sim/options.h"
#include "sim/target.h"
#include "sim/types.h"

namespace sim {

class WriterModel;

class Writer {
  public:
    // Opens the state directory (if any) and builds the writer; fails on an unusable option or
    // an unreadable state.
    static Result<std::unique_ptr<Writer>> Create(const WriterOptions& options);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Bytes from the host. Every complete request is answered at once; the answer bytes queue
    // up for ToHost. Ignored after the link dropped.
    void FromHost(std::span<const uint8_t> bytes);
    // Blocks until out.size() answer bytes are queued or the time-out passed (or the link
    // dropped); copies what there is, at most out.size() bytes, and returns the count.
    size_t ToHost(std::span<uint8_t> out, std::chrono::milliseconds timeout);
    size_t PendingToHost() const;

    // True once an injected link drop happened.
    bool Dropped() const;
    // A new host connection: unread bytes both ways and a transfer in progress are forgotten,
    // a dropped link works again. Running device operations go on.
    void Reconnect();

    Variant variant() const { return variant_; }
    void SetFaults(const Faults& faults);
    // The writer's start button: reported once by the next build-number answer while the
    // buttons are not masked.
    void PressStartButton();
    // The target in a socket (1..8), and replacing it (e.g. a fresh device).
    Target TargetIn(int socket) const;
    void LoadTarget(int socket, Target target);
    // A copy of the stored files.
    Nand StorageSnapshot() const;

  private:
    explicit Writer(Variant variant, std::unique_ptr<WriterModel> model);

    Variant variant_;
    mutable std::mutex mutex_;
    std::condition_variable answered_;
    RequestParser parser_;
    std::unique_ptr<WriterModel> model_;
    std::deque<uint8_t> toHost_;
};

}  // namespace sim
