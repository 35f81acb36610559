/*
 * Wraps a WriterModel behind one mutex for the socket side. Bytes from the host feed the parser,
 * each complete request is handled by the model, and the answers queue in toHost_ until ToHost
 * drains them. A condition variable wakes any reader waiting for answers. Once the model reports a
 * drop, host bytes are ignored until Reconnect clears the parser, the queue, any transfer and the
 * drop.
 */
#include "sim/writer.h"

#include <algorithm>

#include "model.h"

namespace sim {

Result<std::unique_ptr<Writer>> Writer::Create(const WriterOptions& options) {
    auto model = WriterModel::Create(options);
    if (!model) return model.error();
    return std::unique_ptr<Writer>(new Writer(options.variant, std::move(model.value())));
}

Writer::Writer(Variant variant, std::unique_ptr<WriterModel> model)
    : variant_(variant), parser_(variant), model_(std::move(model)) {}

Writer::~Writer() = default;

void Writer::FromHost(std::span<const uint8_t> bytes) {
    {
        std::lock_guard lock(mutex_);
        if (model_->Dropped()) return;
        parser_.Feed(bytes);
        while (auto request = parser_.Next()) {
            auto answer = model_->Handle(*request);
            toHost_.insert(toHost_.end(), answer.begin(), answer.end());
            if (model_->Dropped()) {
                // Bytes already fed but not yet parsed are thrown away together with the drop.
                parser_.Clear();
                break;
            }
        }
    }
    // Waiters are woken after the lock is released, even when nothing was added.
    answered_.notify_all();
}

size_t Writer::ToHost(std::span<uint8_t> out, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Waits until the whole of out can be filled or the link has dropped. A zero timeout returns
    // at once with whatever is queued, possibly nothing.
    answered_.wait_for(lock, timeout,
                       [&] { return toHost_.size() >= out.size() || model_->Dropped(); });
    size_t n = std::min(out.size(), toHost_.size());
    std::copy_n(toHost_.begin(), n, out.begin());
    toHost_.erase(toHost_.begin(), toHost_.begin() + long(n));
    return n;
}

size_t Writer::PendingToHost() const {
    std::lock_guard lock(mutex_);
    return toHost_.size();
}

bool Writer::Dropped() const {
    std::lock_guard lock(mutex_);
    return model_->Dropped();
}

void Writer::Reconnect() {
    std::lock_guard lock(mutex_);
    parser_.Clear();
    toHost_.clear();
    model_->AbandonTransfer();
    model_->ClearDrop();
}

void Writer::SetFaults(const Faults& faults) {
    std::lock_guard lock(mutex_);
    model_->SetFaults(faults);
}

void Writer::PressStartButton() {
    std::lock_guard lock(mutex_);
    model_->PressStartButton();
}

Target Writer::TargetIn(int socket) const {
    std::lock_guard lock(mutex_);
    return model_->TargetIn(socket);
}

void Writer::LoadTarget(int socket, Target target) {
    std::lock_guard lock(mutex_);
    model_->LoadTarget(socket, std::move(target));
}

Nand Writer::StorageSnapshot() const {
    std::lock_guard lock(mutex_);
    return model_->Storage();
}

}  // namespace sim
