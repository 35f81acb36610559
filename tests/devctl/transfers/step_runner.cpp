/*
 * Builds a session block with its internals, gives it a link (a new ScriptedPort when none is
 * passed) and calls a single step function from the worker's step table directly, without the
 * worker thread. Progress records that step publishes are then drained from the session. The free
 * functions build frames as a head byte, a 16-bit big-endian payload length, the payload and a
 * CRC, so tests can compare them with the frames the library writes. Construct the runner, queue
 * the answers, call Run, then Records.
 */
#include "step_runner.h"

#include <gtest/gtest.h>

#include <boost/crc.hpp>

#include "session/session_internals.h"
#include "worker/progress.h"
#include "worker/steps.h"

namespace qeltest {

// Delegates with no link, so the constructor below creates the scripted port.
StepRunner::StepRunner() : StepRunner(nullptr) {}

StepRunner::StepRunner(std::unique_ptr<qel::usb::UsbPort> link)
    : session_(std::make_unique<SessionBlock>()),
      internals_(std::make_unique<QelSessionInternals>()) {
    // Internals must point at the owned internals before any step runs; the session starts idle
    // and asks for English texts.
    session_->Internals = internals_.get();
    session_->State = QelSEQ_IDLE;
    session_->EnglishMessages = 1;
    // port_ is set only on this path, so port() serves runners built without a link of their own.
    if (!link) {
        port_ = std::make_shared<ScriptedPort>();
        link = ScriptedPort::Opener(port_)();
    }
    internals_->link = std::move(link);
    session_->LinkHandle = 1;
}

StepRunner::~StepRunner() = default;

uint32_t StepRunner::Run(uint32_t state) {
    // The step sees the State and StepPending that the worker would have set on entering the
    // state.
    session_->State = state;
    session_->StepPending = 1;
    qel::worker::Step step = qel::worker::StepFor(state);
    EXPECT_NE(step, nullptr) << "no step for state " << state;
    // ~0u marks a state without a step; the EXPECT_NE above has already failed the test.
    if (!step) return ~0u;
    const uint32_t result = step(*session_);
    session_->StepPending = 0;  // every operation is one step
    return result;
}

std::vector<ProgressRecord> StepRunner::Records() {
    std::vector<ProgressRecord> records;
    // Reads until the read index meets the write index; the loop only ends if each Fetch advances
    // ReadIndex.
    while (session_->ReadIndex != session_->WriteIndex)
        records.push_back(*qel::worker::Fetch(*session_));
    return records;
}

void StepRunner::DropLink() {
    internals_->link.reset();
}

Bytes Frame(uint8_t head, std::span<const uint8_t> payload) {
    // The length goes high byte first, so a 512-byte payload gives 0x02 0x00; the CRC then covers
    // head, length and payload.
    Bytes frame{head, uint8_t(payload.size() >> 8), uint8_t(payload.size())};
    frame.insert(frame.end(), payload.begin(), payload.end());
    boost::crc_optimal<16, 0x1021, 0, 0, true, true> crc;
    crc.process_bytes(frame.data(), frame.size());
    frame.push_back(uint8_t(crc.checksum()));
    frame.push_back(uint8_t(crc.checksum() >> 8));
    return frame;
}

Bytes Status(uint8_t status, std::span<const uint8_t> extra) {
    Bytes payload{status};
    payload.insert(payload.end(), extra.begin(), extra.end());
    return Frame(0x01, payload);
}

Bytes Item(std::span<const uint8_t> payload) {
    return Frame(0x01, payload);
}

Bytes ErrorItem(uint8_t code) {
    const uint8_t payload[] = {code};
    return Frame(0x01, payload);
}

Bytes Closing() {
    return Frame(0x01);
}

Bytes Request(uint8_t head, std::span<const uint8_t> payload) {
    return Frame(head, payload);
}

Bytes Pattern(size_t size, uint8_t seed) {
    Bytes bytes(size);
    // Bytes wrap at 256: seed 250 gives 250 to 255, then 0, 1 and so on.
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i);
    return bytes;
}

std::string Text(const ProgressRecord& record) {
    return record.Text;
}

std::string Title(const ProgressRecord& record) {
    return record.Title;
}

bool EndsOperation(const ProgressRecord& record) {
    // Only 100 of 100 counts, whatever Err or Final hold.
    return record.Val == 100 && record.Max == 100;
}

std::vector<uint32_t> Values(const std::vector<ProgressRecord>& records) {
    std::vector<uint32_t> values;
    for (const ProgressRecord& record : records) values.push_back(record.Val);
    return values;
}

}  // namespace qeltest
