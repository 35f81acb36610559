/*
 * Turns a block count into progress percentages. Firmware updates and images over ten blocks post
 * a tenth after every step-th block, capped at 99; shorter images post lead tenths first so that
 * their last block reaches 100. ReadProgress alone keeps state, a running percent, so AfterFrame
 * must be called once per frame, in order.
 */
#include "transfers/block_progress.h"

#include <algorithm>

#include "devctl/qel.h"

namespace qel::transfers {
namespace {

constexpr uint32_t kTenths = 10;
constexpr uint32_t kShortImageBlocks = 10;
constexpr uint32_t kFull = 100;
constexpr uint32_t kAlmostFull = 99;

uint32_t TenthStep(uint32_t blocks) {
    // 25 blocks give step 3; zero blocks give 1, so the modulo in AfterBlock never divides by
    // zero.
    return std::max<uint32_t>(1, (blocks + kTenths - 1) / kTenths);
}

}  // namespace

uint32_t BlockCount(uint64_t length) {
    return uint32_t((length + QelIMAGE_BLOCK - 1) / QelIMAGE_BLOCK);
}

ImageProgress::ImageProgress(uint32_t blocks) : blocks_(blocks), step_(TenthStep(blocks)) {}

uint32_t ImageProgress::LeadPosts() const {
    return blocks_ <= kShortImageBlocks ? kShortImageBlocks - blocks_ : 0;
}

std::optional<uint32_t> ImageProgress::AfterBlock(uint32_t done) const {
    // With 4 blocks there are 6 lead posts (10 to 60), and blocks 1 to 4 then post 70 to 100.
    if (blocks_ <= kShortImageBlocks) return kTenths * (LeadPosts() + done);
    if (done % step_ != 0) return std::nullopt;
    const uint32_t percent = done / step_ * kTenths;
    // With 100 blocks at step 10, block 100 computes 100 and posts 99.
    return percent >= kFull ? kAlmostFull : percent;
}

std::optional<uint32_t> ImageProgress::Closing() const {
    if (blocks_ <= kShortImageBlocks) return std::nullopt;
    return kAlmostFull;
}

FirmwareProgress::FirmwareProgress(uint32_t blocks) : step_(TenthStep(blocks)) {}

std::optional<uint32_t> FirmwareProgress::AfterBlock(uint32_t done) const {
    if (done % step_ != 0) return std::nullopt;
    const uint32_t percent = done / step_ * kTenths;
    return percent >= kFull ? kAlmostFull : percent;
}

ReadProgress::ReadProgress(uint32_t blocks) : blocks_(std::max<uint32_t>(blocks, 1)) {}

uint32_t ReadProgress::AfterFrame(uint32_t index) {
    // With 30 blocks each frame adds 3. Over 100 blocks, 250 give one point on every 2nd frame,
    // frame 0 excepted.
    if (blocks_ <= kFull) {
        percent_ += kFull / blocks_;
    } else if (index != 0 && index % (blocks_ / kFull) == 0) {
        ++percent_;
    }
    percent_ = std::min(percent_, kFull);
    return percent_;
}

}  // namespace qel::transfers
