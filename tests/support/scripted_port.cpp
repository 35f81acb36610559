/*
 * A test UsbPort that answers each write call from a queue of scripted steps and hands the answers
 * to later reads. A write pops the next step, records the bytes it took, and moves the step's
 * answer into the readable queue. For a FailRead step the answer is held back instead and released
 * by the failing read. View objects made by Opener forward to one shared ScriptedPort and count
 * how many are open. One mutex guards all state, including the counters the View constructor and
 * destructor change.
 */
#include "support/scripted_port.h"

#include <algorithm>

namespace qeltest {

// A port handed to the library: forwards to the shared script and counts itself open.
class ScriptedPort::View : public qel::usb::UsbPort {
  public:
    // Opens counts every View ever made, while OpenPorts counts only live ones, because the
    // destructor decrements only openPorts_.
    explicit View(std::shared_ptr<ScriptedPort> port) : port_(std::move(port)) {
        std::lock_guard lock(port_->mutex_);
        ++port_->opens_;
        ++port_->openPorts_;
    }
    ~View() override {
        std::lock_guard lock(port_->mutex_);
        --port_->openPorts_;
    }
    bool Write(std::span<const uint8_t> bytes, size_t& written) override {
        return port_->Write(bytes, written);
    }
    bool Read(std::span<uint8_t> buffer, size_t& got) override { return port_->Read(buffer, got); }
    bool SerialNumber(std::string& serial) override { return port_->SerialNumber(serial); }

  private:
    // Shared ownership keeps the script and its records alive for as long as either the test or a
    // View still holds them.
    std::shared_ptr<ScriptedPort> port_;
};

void ScriptedPort::AddStep(Step step) {
    std::lock_guard lock(mutex_);
    steps_.push_back(std::move(step));
}

void ScriptedPort::Reply(Bytes answer) {
    AddStep({Step::Kind::Reply, std::move(answer)});
}

void ScriptedPort::FailWrite() {
    AddStep({Step::Kind::FailWrite, {}});
}

void ScriptedPort::ShortWrite(size_t accepted, Bytes answer) {
    AddStep({Step::Kind::ShortWrite, std::move(answer), accepted});
}

void ScriptedPort::FailRead(Bytes answer) {
    AddStep({Step::Kind::FailRead, std::move(answer)});
}

void ScriptedPort::Feed(std::span<const uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    readable_.insert(readable_.end(), bytes.begin(), bytes.end());
}

void ScriptedPort::SetSerial(std::string serial) {
    std::lock_guard lock(mutex_);
    serial_ = std::move(serial);
}

void ScriptedPort::FailSerial(bool fail) {
    std::lock_guard lock(mutex_);
    failSerial_ = fail;
}

std::vector<Bytes> ScriptedPort::Writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

Bytes ScriptedPort::Written() const {
    std::lock_guard lock(mutex_);
    Bytes all;
    for (const Bytes& write : writes_) all.insert(all.end(), write.begin(), write.end());
    return all;
}

size_t ScriptedPort::WriteCalls() const {
    std::lock_guard lock(mutex_);
    return writeCalls_;
}

size_t ScriptedPort::ReadCalls() const {
    std::lock_guard lock(mutex_);
    return readCalls_;
}

size_t ScriptedPort::StepsLeft() const {
    std::lock_guard lock(mutex_);
    return steps_.size();
}

size_t ScriptedPort::ReadableBytes() const {
    std::lock_guard lock(mutex_);
    return readable_.size();
}

std::function<std::unique_ptr<qel::usb::UsbPort>()> ScriptedPort::Opener(
    std::shared_ptr<ScriptedPort> port) {
    return [port]() -> std::unique_ptr<qel::usb::UsbPort> { return std::make_unique<View>(port); };
}

size_t ScriptedPort::Opens() const {
    std::lock_guard lock(mutex_);
    return opens_;
}

size_t ScriptedPort::OpenPorts() const {
    std::lock_guard lock(mutex_);
    return openPorts_;
}

bool ScriptedPort::Write(std::span<const uint8_t> bytes, size_t& written) {
    std::lock_guard lock(mutex_);
    ++writeCalls_;
    written = 0;
    // When no step is left, the write falls back to a Reply with an empty answer: it is accepted
    // whole and answered with silence.
    Step step{Step::Kind::Reply, {}};
    if (!steps_.empty()) {
        step = std::move(steps_.front());
        steps_.pop_front();
    }
    // A failed write returns before recording, so writes_ gains nothing, yet writeCalls_ has
    // already counted the call.
    if (step.kind == Step::Kind::FailWrite) return false;

    // A ShortWrite(3) against a 5-byte request gives written 3 and records the first 3 bytes. An
    // accepted count above the request size is clamped to the request size.
    written =
        step.kind == Step::Kind::ShortWrite ? std::min(step.accepted, bytes.size()) : bytes.size();
    writes_.emplace_back(bytes.begin(), bytes.begin() + written);
    if (step.kind == Step::Kind::FailRead) {
        // Answers of several FailRead steps taken before the next read pile up, and that one
        // failing read releases all of them.
        readFailurePending_ = true;
        afterFailedRead_.insert(afterFailedRead_.end(), step.answer.begin(), step.answer.end());
    } else {
        readable_.insert(readable_.end(), step.answer.begin(), step.answer.end());
    }
    return true;
}

bool ScriptedPort::Read(std::span<uint8_t> buffer, size_t& got) {
    std::lock_guard lock(mutex_);
    ++readCalls_;
    got = 0;
    // The failing read delivers no bytes, then makes the held answer readable so that the next
    // read sees it.
    if (readFailurePending_) {
        readFailurePending_ = false;
        readable_.insert(readable_.end(), afterFailedRead_.begin(), afterFailedRead_.end());
        afterFailedRead_.clear();
        return false;
    }
    // With a 14-byte buffer and 6 bytes queued, the read gives 6 and leaves the queue empty. An
    // empty queue gives 0 and still returns true.
    got = std::min(buffer.size(), readable_.size());
    std::copy_n(readable_.begin(), got, buffer.begin());
    readable_.erase(readable_.begin(), readable_.begin() + ptrdiff_t(got));
    return true;
}

bool ScriptedPort::SerialNumber(std::string& serial) {
    std::lock_guard lock(mutex_);
    // On failure the caller's string is left untouched.
    if (failSerial_) return false;
    serial = serial_;
    return true;
}

}  // namespace qeltest
