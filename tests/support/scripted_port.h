// An in-memory UsbPort for frame-layer tests: it records every write call and answers from a
// script, one step per request, without threads and without waiting.
//
//   auto port = std::make_shared<qeltest::ScriptedPort>();
//   port->Reply({0x01, 0x00, 0x01, 0x01, 0x12, 0x34});  // the answer to the next request
//   port->Reply({0x01, 0x00});                          // a short answer to the one after
//   port->ReplySilence();                               // no answer at all
//   port->FailWrite();                                  // the write call of a request fails
//   driver.AddDevice("Application Kestrin-01", "SN1", qeltest::ScriptedPort::Opener(port));
//   ...
//   EXPECT_EQ(port->Writes()[0], (Bytes{0x22, 0x00, 0x00, 0x83, 0xB6}));
//
// Each write call takes the next step of the script and makes that step's answer readable; a
// write beyond the script is accepted and answered with silence. Reads take what is readable:
// when fewer bytes are there than asked, the read returns at once with a short count, as a real
// port does when its time-out expires. Answer bytes left unread stay readable for later reads,
// like bytes in the chip's buffer. Thread-safe, so a worker thread may use it as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "usb/usb_driver.h"

namespace qeltest {

using Bytes = std::vector<uint8_t>;

class ScriptedPort : public qel::usb::UsbPort {
  public:
    // --- the script: one step per write call, in order ---
    // The request is accepted whole and `answer` (possibly short or empty) becomes readable.
    void Reply(Bytes answer);
    // The request is accepted whole and nothing is answered.
    void ReplySilence() { Reply({}); }
    // The write call fails (false, nothing written); nothing is answered.
    void FailWrite();
    // Only `accepted` bytes of the request are taken (a short write); `answer` becomes readable.
    void ShortWrite(size_t accepted, Bytes answer = {});
    // The request is accepted whole and the next read call fails; `answer` becomes readable
    // after that failed read.
    void FailRead(Bytes answer = {});

    // Makes bytes readable now, without a request.
    void Feed(std::span<const uint8_t> bytes);
    // Serial number reported by SerialNumber(), and whether that query fails.
    void SetSerial(std::string serial);
    void FailSerial(bool fail);

    // --- what happened ---
    // The bytes taken by each write call, in order (a failed call records nothing).
    std::vector<Bytes> Writes() const;
    // All bytes taken by write calls, concatenated.
    Bytes Written() const;
    size_t WriteCalls() const;  // including failed ones
    size_t ReadCalls() const;
    size_t StepsLeft() const;      // script steps not yet taken by a write
    size_t ReadableBytes() const;  // answer bytes not yet read

    // An open function for InProcessDriver::AddDevice: each open returns a new port that forwards
    // to `port`, so the test keeps its view of the script after the library closed the link.
    static std::function<std::unique_ptr<qel::usb::UsbPort>()> Opener(
        std::shared_ptr<ScriptedPort> port);
    // Ports handed out by Opener() so far, and how many of them are not yet destroyed.
    size_t Opens() const;
    size_t OpenPorts() const;

    // UsbPort
    bool Write(std::span<const uint8_t> bytes, size_t& written) override;
    bool Read(std::span<uint8_t> buffer, size_t& got) override;
    bool SerialNumber(std::string& serial) override;

  private:
    struct Step {
        enum class Kind { Reply, FailWrite, ShortWrite, FailRead } kind;
        Bytes answer;
        size_t accepted = 0;
    };
    class View;

    void AddStep(Step step);

    mutable std::mutex mutex_;
    std::deque<Step> steps_;
    std::deque<uint8_t> readable_;
    Bytes afterFailedRead_;
    bool readFailurePending_ = false;
    std::vector<Bytes> writes_;
    size_t writeCalls_ = 0;
    size_t readCalls_ = 0;
    std::string serial_ = "SCRIPTED";
    bool failSerial_ = false;
    size_t opens_ = 0;
    size_t openPorts_ = 0;
};

}  // namespace qeltest
