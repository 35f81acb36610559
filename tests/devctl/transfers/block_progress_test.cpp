// When the block transfers report progress.
#include "transfers/block_progress.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using qel::transfers::BlockCount;
using qel::transfers::FirmwareProgress;
using qel::transfers::ImageProgress;
using qel::transfers::ReadProgress;

// Every percentage posted for an image of `blocks` blocks, in order.
std::vector<uint32_t> ImagePosts(uint32_t blocks) {
    // The posts are collected in the order a transfer makes them: the lead posts, one optional
    // post after each block, then the closing post.
    const ImageProgress progress(blocks);
    std::vector<uint32_t> posts;
    // Lead posts always read 10, 20, ... up to LeadPosts() of them, whatever the block count.
    for (uint32_t lead = 1; lead <= progress.LeadPosts(); ++lead) posts.push_back(10 * lead);
    for (uint32_t done = 1; done <= blocks; ++done)
        if (auto percent = progress.AfterBlock(done)) posts.push_back(*percent);
    if (auto percent = progress.Closing()) posts.push_back(*percent);
    return posts;
}

TEST(BlockProgress, ImageTransfersReportInTenths) {
    struct Case {
        uint32_t blocks;
        std::vector<uint32_t> posts;
    };
    // For 1, 2 and 10 blocks all ten tenths appear; for 11 blocks only 10..50 and a 99 appear, and
    // for 100 blocks 99 appears twice.
    const Case cases[] = {
        {1, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
        {2, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
        {10, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
        {11, {10, 20, 30, 40, 50, 99}},  // step 2: 100 would need block 20
        {100, {10, 20, 30, 40, 50, 60, 70, 80, 90, 99, 99}},
        {128, {10, 20, 30, 40, 50, 60, 70, 80, 90, 99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocks);
        EXPECT_EQ(ImagePosts(c.blocks), c.posts);
    }
}

TEST(BlockProgress, FirmwareReportsInTenthsOfItsSteps) {
    struct Case {
        uint32_t blocks;
        uint32_t done;
        std::optional<uint32_t> percent;
    };
    // With 128 blocks a post falls on each multiple of 13 (13 gives 10, 117 gives 90) and nowhere
    // else (14 and 128 give none); the tenth step reports 99, not 100, as 10 of 10 and 20 of 20
    // show.
    const Case cases[] = {
        {128, 13, 10},
        {128, 117, 90},
        {128, 128, std::nullopt},
        {128, 14, std::nullopt},
        {10, 10, 99},
        {3, 3, 30},
        {20, 20, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blocks << " blocks, after " << c.done);
        EXPECT_EQ(FirmwareProgress(c.blocks).AfterBlock(c.done), c.percent);
    }
}

TEST(BlockProgress, ReadBackReportsInHundredths) {
    struct Case {
        uint32_t blocks;
        std::vector<uint32_t> afterFrames;  // percentage after frames 0, 1, 2, ...
    };
    // Each list gives the value after frames 0, 1, 2, ...: with 3 blocks the third frame gives 99
    // and only the frame after it gives 100.
    const Case cases[] = {
        {3, {33, 66, 99, 100}},
        {100, {1, 2, 3}},
        {250, {0, 0, 1, 1, 2}},  // one per two frames, not after the first
        {1, {100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocks);
        ReadProgress progress(c.blocks);
        std::vector<uint32_t> seen;
        for (uint32_t i = 0; i < c.afterFrames.size(); ++i) seen.push_back(progress.AfterFrame(i));
        EXPECT_EQ(seen, c.afterFrames);
    }
    // Over 8192 blocks, frame 8192 (one past the last block) must still end at 100.
    ReadProgress big(8192);
    uint32_t last = 0;
    for (uint32_t i = 0; i <= 8192; ++i) last = big.AfterFrame(i);
    EXPECT_EQ(last, 100u);
}

TEST(BlockProgress, BlockCountRoundsUp) {
    // Bytes round up to whole 512-byte blocks: 513 bytes need 2 and 0x800000 bytes need 16384.
    EXPECT_EQ(BlockCount(0), 0u);
    EXPECT_EQ(BlockCount(1), 1u);
    EXPECT_EQ(BlockCount(512), 1u);
    EXPECT_EQ(BlockCount(513), 2u);
    EXPECT_EQ(BlockCount(0x800000), 16384u);
}

}  // namespace
