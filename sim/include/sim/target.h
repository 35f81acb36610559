// A target device in a socket: its flash contents (erased state 0xFF) and the protections its
// security flags set.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace sim {

struct Protection {
    bool chipErase = false;  // true: the operation is prohibited
    bool blockErase = false;
    bool program = false;
    bool read = false;
    bool bootBlock = false;
    bool operator==(const Protection&) const = default;
};

// Decodes the security byte of a setting image for a device family (a cleared bit requests
// the protection in families 1 and 3; family 2 sets pairs of bits to allow an operation).
Protection DecodeSecurity(uint8_t family, uint8_t securityByte);

class Target {
  public:
    // The flash bytes from `start` to `end` inclusive; the flash grows (erased) to hold them.
    std::span<uint8_t> Range(uint32_t start, uint32_t end);
    const std::vector<uint8_t>& Flash() const { return flash_; }
    void Load(std::vector<uint8_t> flash) { flash_ = std::move(flash); }

    Protection protection;

  private:
    std::vector<uint8_t> flash_;
};

}  // namespace sim
