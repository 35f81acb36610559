// When the block transfers report progress, as pure functions of the block count: the image
// transfers and the firmware update report in tenths, the read-back in hundredths.
#pragma once

#include <cstdint>
#include <optional>

namespace qel::transfers {

// Blocks of 512 bytes needed for `length` bytes (a partial last block counts).
uint32_t BlockCount(uint64_t length);

// Image download and upload. Short images (ten blocks or fewer) announce the tenths their
// blocks do not cover before the first block, so that their last block reaches 100.
class ImageProgress {
  public:
    explicit ImageProgress(uint32_t blocks);
    // Percentages posted before the first block: 10, 20, ... up to 10 * LeadPosts().
    uint32_t LeadPosts() const;
    // The percentage to post after block `done` (counted from 1), if any.
    std::optional<uint32_t> AfterBlock(uint32_t done) const;
    // The percentage posted once more after the last block, if any.
    std::optional<uint32_t> Closing() const;

  private:
    uint32_t blocks_;
    uint32_t step_;
};

// Firmware update: a tenth after every step-th block, then 100 once after the last block.
class FirmwareProgress {
  public:
    explicit FirmwareProgress(uint32_t blocks);
    std::optional<uint32_t> AfterBlock(uint32_t done) const;
    static constexpr uint32_t kClosing = 100;

  private:
    uint32_t step_;
};

// Read-back: up to 100 blocks each frame adds 100 / blocks; beyond that one per
// (blocks / 100) frames, never above 100.
class ReadProgress {
  public:
    explicit ReadProgress(uint32_t blocks);
    // The percentage after data frame `index` (counted from 0).
    uint32_t AfterFrame(uint32_t index);

  private:
    uint32_t blocks_;
    uint32_t percent_ = 0;
};

}  // namespace qel::transfers
