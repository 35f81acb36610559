// A writer that answers every read with what a script of fuzzer bytes says: whole frames,
// garbage, short answers, silence, failed calls, and failed or short writes. Silence costs
// nothing: the read returns at once with what it has, as a port does when its time-out expires.
//
// The script is read one tag byte per read call:
//   bits 0-2  what this read gets:
//             0 raw       the next script bytes as they are (short when the script runs out)
//             1 frame     a frame of the asked length: head of the last request, the length
//                         field, status 1, zeros; a three-byte header read takes its length
//                         field from the next script byte (one of the lengths the library meets),
//                         and the read after it gets the rest: status 1, zeros
//             2 short     the next byte % the asked length, in script bytes
//             3 silence   nothing
//             4 fail      the read call fails
//             5 status    like frame, with the status byte taken from the script
//             6 repeat    the mode of the previous read again, for the next byte's count of reads
//             7 payload   a frame (or the rest after a header) whose payload bytes come from
//                         the script
//   bits 3-4  what the next write call does: 0, 1 accept; 2 fail; 3 take half the bytes
// A read after the end of the script is silence, so every operation comes to an end.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "usb/usb_driver.h"

namespace qelfuzz {

class HostilePort : public qel::usb::UsbPort {
  public:
    // `wholeAnswers` counts the reads that got every byte they asked for.
    HostilePort(std::vector<uint8_t> script, bool serialFails,
                std::shared_ptr<std::atomic<size_t>> wholeAnswers)
        : script_(std::move(script)),
          serialFails_(serialFails),
          wholeAnswers_(std::move(wholeAnswers)) {}

    bool Write(std::span<const uint8_t> bytes, size_t& written) override;
    bool Read(std::span<uint8_t> buffer, size_t& got) override;
    bool SerialNumber(std::string& serial) override;

    // Reads answered so far; beyond the cap every read is silence, so that a repeat loop cannot
    // keep a hostile progress poll going for hours.
    static constexpr size_t kMaxReads = 20000;

  private:
    enum Mode : uint8_t { kRaw, kFrame, kShort, kSilence, kFail, kStatus, kRepeat, kPayload };

    bool Answer(std::span<uint8_t> buffer, size_t& got);
    bool Next(uint8_t& byte);
    size_t TakeInto(std::span<uint8_t> out);
    void FillFrame(std::span<uint8_t> buffer, Mode mode);
    Mode NextMode();

    std::vector<uint8_t> script_;
    size_t pos_ = 0;
    size_t reads_ = 0;
    Mode lastMode_ = kFrame;
    uint32_t repeatLeft_ = 0;
    uint8_t nextWrite_ = 0;
    uint8_t lastHead_ = 0;
    bool afterHeader_ = false;
    bool serialFails_;
    std::shared_ptr<std::atomic<size_t>> wholeAnswers_;
};

}  // namespace qelfuzz
