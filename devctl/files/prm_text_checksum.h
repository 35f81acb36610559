// Checksum of the text form of a parameter file: a CRC-32 (polynomial 0x04C11DB7, most
// significant bit first, initial value 0xFFFFFFFF, no final XOR) over the significant characters
// of every line up to and including the [CHECKSUM] section line, followed by "SUM". The section's
// SUM key states the expected value as eight hexadecimal digits.
//
// Only lines ended by CR LF count; a last line without one is never looked at. A line longer than
// 255 bytes (CR LF included) makes the text unreadable: such a line cannot come from a well-formed
// file, and any way of splitting it would checksum something the author did not write.
#pragma once

#include <array>
#include <boost/crc.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace qel::files {

struct PrmTextCheck {
    bool readable = true;            // false when a line was too long
    uint32_t computed = 0;           // the CRC over the text
    std::optional<uint32_t> stated;  // the SUM value, when present and well-formed
    bool Matches() const { return readable && stated && *stated == computed; }
};

class PrmTextChecksum {
  public:
    // Feeds the next bytes of the text; bytes after Done() are ignored.
    void Feed(std::span<const uint8_t> bytes);
    // True once the outcome can no longer change.
    bool Done() const { return phase_ == Phase::Finished; }
    PrmTextCheck Finish();

    static constexpr size_t kMaxLine = 255;

  private:
    enum class Phase { Summing, SeekingSum, Finished };
    using Crc = boost::crc_optimal<32, 0x04C11DB7, 0xFFFFFFFF, 0, false, false>;

    void TakeLine(std::span<const uint8_t> body);
    void SumLine(std::span<const uint8_t> body);
    void ReadSumLine(std::span<const uint8_t> body);
    void CloseSum();

    Phase phase_ = Phase::Summing;
    Crc crc_;
    PrmTextCheck result_;
    std::array<uint8_t, kMaxLine> line_{};
    size_t lineLength_ = 0;
};

}  // namespace qel::files
