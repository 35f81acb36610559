// Runs one transfer step on the test's thread, the way the worker runs it after entering the
// state, against a scripted link; and builds the writer's side of the frames independently of
// the library's frame code.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "devctl/qel.h"
#include "support/scripted_port.h"

struct QelSessionInternals;

namespace qeltest {

class StepRunner {
  public:
    // A session whose link is a scripted port (port()).
    StepRunner();
    // A session on another link, e.g. a simulated writer.
    explicit StepRunner(std::unique_ptr<qel::usb::UsbPort> link);
    ~StepRunner();
    StepRunner(const StepRunner&) = delete;
    StepRunner& operator=(const StepRunner&) = delete;

    SessionBlock& session() { return *session_; }
    ScriptedPort& port() { return *port_; }  // the scripted link only

    // Runs the step of `state` (looked up in the worker's step table) and returns its result.
    uint32_t Run(uint32_t state);
    // Records published since the previous call, in order.
    std::vector<ProgressRecord> Records();
    // Closes the link: the next writes fail.
    void DropLink();

  private:
    std::unique_ptr<SessionBlock> session_;
    std::unique_ptr<QelSessionInternals> internals_;
    std::shared_ptr<ScriptedPort> port_;
};

// --- the writer's side of the frames (CRC-16/KERMIT, low byte first) ---
Bytes Frame(uint8_t head, std::span<const uint8_t> payload = {});
// A status answer: one payload byte, then `extra` (the socket bytes of the gang answers).
Bytes Status(uint8_t status, std::span<const uint8_t> extra = {});
// An item of a pull; a one-byte payload is an error item.
Bytes Item(std::span<const uint8_t> payload);
Bytes ErrorItem(uint8_t code);
Bytes Closing();  // the five-byte closing answer
// The request the library sends for `head` with `payload`.
Bytes Request(uint8_t head, std::span<const uint8_t> payload = {});

// A 512-byte block whose bytes are (seed + i) & 0xFF.
Bytes Pattern(size_t size, uint8_t seed);

std::string Text(const ProgressRecord& record);
std::string Title(const ProgressRecord& record);
bool EndsOperation(const ProgressRecord& record);
// Val of every record, in order.
std::vector<uint32_t> Values(const std::vector<ProgressRecord>& records);

}  // namespace qeltest
