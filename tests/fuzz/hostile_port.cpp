/*
 * HostilePort plays a fuzzer script back as a USB writer. Each read draws one tag byte through
 * NextMode, and Answer uses that tag to choose how to fill the buffer. Bits 3-4 of the same tag
 * set how the next Write behaves. FillFrame builds frames whose head byte echoes the last request
 * Write saw. The afterHeader_ flag, set by Read, makes the read after a lone three-byte header get
 * only the rest of the frame. Whole answers go into the shared counter, and once the script runs
 * out or kMaxReads is passed, every read returns empty and succeeds.
 */
#include "hostile_port.h"

#include <algorithm>
#include <cstring>

namespace qelfuzz {
namespace {

// A header is the head byte plus a two-byte length, and a frame adds two trailing bytes, so the
// length field is the read size minus 5: a 40-byte read gets 35.
constexpr size_t kHeaderSize = 3;
constexpr size_t kFrameOverhead = 5;

// Length fields that lead somewhere in the library's readers: an error item, status frames, a
// two-byte value, the poll answers, a data block, and lengths no buffer holds.
constexpr uint16_t kHeaderLengths[] = {0, 1, 2, 30, 40, 36, 512, 513, 64, 0xFFFF};

}  // namespace

bool HostilePort::Next(uint8_t& byte) {
    // At the end of the script the byte is left untouched, so the callers' defaults stand (0 for
    // picks, 1 for status).
    if (pos_ >= script_.size()) return false;
    byte = script_[pos_++];
    return true;
}

size_t HostilePort::TakeInto(std::span<uint8_t> out) {
    // Copies only what the script still holds and returns zero once it is used up.
    const size_t n = std::min(out.size(), script_.size() - pos_);
    if (n) std::memcpy(out.data(), script_.data() + pos_, n);
    pos_ += n;
    return n;
}

HostilePort::Mode HostilePort::NextMode() {
    // A pending repeat takes no tag byte, so nextWrite_ is not set again during the run.
    if (repeatLeft_ > 0) {
        --repeatLeft_;
        return lastMode_;
    }
    uint8_t tag = 0;
    if (!Next(tag)) return kSilence;
    nextWrite_ = (tag >> 3) & 3;
    Mode mode = Mode(tag & 7);
    // The count comes from the next byte, or 0 at the end of the script. This read takes the
    // previous mode and count more reads follow it. lastMode_ keeps its value, so a repeat always
    // replays a real mode, which is kFrame before any tag.
    if (mode == kRepeat) {
        uint8_t count = 0;
        Next(count);
        repeatLeft_ = count;
        return lastMode_;
    }
    lastMode_ = mode;
    return mode;
}

void HostilePort::FillFrame(std::span<uint8_t> buffer, Mode mode) {
    std::fill(buffer.begin(), buffer.end(), uint8_t{0});
    if (afterHeader_) {  // the rest of a frame whose header came alone: payload, then CRC
        // The rest of a frame leaves room for the two trailing bytes: a 35-byte rest gets 33
        // payload bytes, with status first.
        const size_t payload = buffer.size() >= 2 ? buffer.size() - 2 : buffer.size();
        uint8_t status = 1;
        if (mode == kStatus) Next(status);
        if (payload > 0) buffer[0] = status;
        if (mode == kPayload) TakeInto(buffer.first(payload));
        return;
    }
    // The head echoes the first byte of the last written request.
    buffer[0] = lastHead_;
    if (buffer.size() < kHeaderSize) return;
    uint16_t length =
        buffer.size() >= kFrameOverhead ? uint16_t(buffer.size() - kFrameOverhead) : 0;
    // In a lone header read, a pick below 10 indexes kHeaderLengths and a larger pick is the
    // length itself: pick 3 gives 30, pick 200 gives 200.
    if (buffer.size() == kHeaderSize) {
        uint8_t pick = 0;
        Next(pick);
        length = pick < std::size(kHeaderLengths) ? kHeaderLengths[pick] : pick;
    }
    // The length is stored big-endian.
    buffer[1] = uint8_t(length >> 8);
    buffer[2] = uint8_t(length);
    if (buffer.size() <= kHeaderSize) return;
    uint8_t status = 1;
    if (mode == kStatus) Next(status);
    buffer[kHeaderSize] = status;
    if (mode == kPayload) {  // the payload, not the CRC (which the library never checks)
        const size_t end = buffer.size() >= kFrameOverhead ? buffer.size() - 2 : buffer.size();
        TakeInto(buffer.subspan(kHeaderSize, end - kHeaderSize));
    }
}

bool HostilePort::Write(std::span<const uint8_t> bytes, size_t& written) {
    if (!bytes.empty()) lastHead_ = bytes[0];
    // The action applies to only one write and then resets to accept. With action 3, a 9-byte
    // write reports 4 bytes written.
    const uint8_t action = nextWrite_;
    nextWrite_ = 0;
    written = 0;
    if (action == 2) return false;
    written = action == 3 ? bytes.size() / 2 : bytes.size();
    return true;
}

bool HostilePort::Read(std::span<uint8_t> buffer, size_t& got) {
    const bool succeeded = Answer(buffer, got);
    const bool whole = succeeded && got == buffer.size();
    if (whole) ++*wholeAnswers_;
    // A whole three-byte read is a frame header read on its own: the next read is its rest.
    afterHeader_ = whole && buffer.size() == kHeaderSize;
    return succeeded;
}

bool HostilePort::Answer(std::span<uint8_t> buffer, size_t& got) {
    got = 0;
    if (buffer.empty()) return true;
    if (++reads_ > kMaxReads) return true;
    const Mode mode = NextMode();
    switch (mode) {
        case kRaw:
            got = TakeInto(buffer);
            return true;
        case kFrame:
        case kStatus:
        case kPayload:
            FillFrame(buffer, mode);
            // Frame modes always report the full size, so each one counts as a whole answer.
            got = buffer.size();
            return true;
        case kShort: {
            uint8_t cut = 0;
            Next(cut);
            // Taking the byte modulo the asked size keeps the read shorter than asked: cut 7 on a
            // 3-byte read gives 1 byte.
            const size_t n = cut % buffer.size();
            got = TakeInto(buffer.first(n));
            return true;
        }
        case kSilence:
        case kRepeat:
            return true;
        case kFail:
            return false;
    }
    return true;
}

bool HostilePort::SerialNumber(std::string& serial) {
    if (serialFails_) return false;
    serial = "HOSTILE";
    return true;
}

}  // namespace qelfuzz
