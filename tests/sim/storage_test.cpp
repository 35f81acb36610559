/*
 * Checks the on-disk state of the simulated writer. Everything stored through Nand is read back
 * after a reopen, and writer state carries across a restart that has no seed. Damaged state files
 * are rejected with BadFormat and the name of the file at fault. The hex, binary, setting and
 * parameter loaders used for seeding are also tested here. Every case works in its own TempDir, so
 * no file is shared between cases.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "sim/nand.h"
#include "sim/seed.h"
#include "sim_fixture.h"

namespace {

namespace fs = std::filesystem;
using simtest::Bytes;

// The temporary stream is closed at the end of the statement, so the file is complete before the
// next line opens it.
void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(Storage, EverythingSurvivesAReopen) {
    simtest::TempDir dir;
    {
        auto nand = sim::Nand::Open(dir.path());
        ASSERT_TRUE(nand.ok());
        // ApplySeed and the Store calls return an error value, and an empty value means success;
        // that is why ASSERT_FALSE is used.
        ASSERT_FALSE(sim::ApplySeed(nand.value(), simtest::ReadyWriterSeed()));
        sim::LogCounters log{3, 1, {43}};
        ASSERT_FALSE(nand.value().StoreLog(log));
        sim::Versions versions;
        versions.sockets[7] = {2, 1};
        ASSERT_FALSE(nand.value().StoreVersions(versions));
    }
    auto again = sim::Nand::Open(dir.path());
    ASSERT_TRUE(again.ok()) << again.error().text;
    const auto& nand = again.value();
    EXPECT_EQ(nand.ParameterFiles().size(), 1u);
    ASSERT_NE(nand.Setting(1), nullptr);
    EXPECT_EQ(*nand.Setting(1), simtest::MakeSetting({}));
    EXPECT_EQ(nand.DefaultSlot(), 1);
    ASSERT_NE(nand.Image(1), nullptr);
    EXPECT_EQ(nand.Image(1)->name, "app.hex");
    EXPECT_EQ(nand.Image(1)->data, simtest::PatternImage(0x1000));
    EXPECT_EQ(nand.Image(1)->info.Encode(), simtest::ReadyWriterSeed().images[1].info.Encode());
    EXPECT_EQ(nand.Log().ok, 3u);
    EXPECT_EQ(nand.Log().history, (std::vector<uint16_t>{43}));
    EXPECT_EQ(nand.StoredVersions()->sockets[7], (sim::FirmwareVersion{2, 1}));
    // Any .tmp file still present would mean a write stopped short of replacing its target.
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
        EXPECT_NE(entry.path().extension(), ".tmp") << "no temporary file is left";
    }
}

TEST(Storage, WriterStateSurvivesARestart) {
    simtest::TempDir dir;
    simtest::ManualClock clock;
    sim::WriterOptions options;
    options.stateDir = dir.path();
    options.clock = clock.Function();
    options.seed = simtest::ReadyWriterSeed();
    {
        auto writer = simtest::MakeWriter(options);
        simtest::Host host(*writer);
        host.Exchange(CMD_EPV);
    }
    // The second writer has no seed, so its log counters and default slot can only come from
    // stateDir.
    options.seed.reset();
    auto writer = simtest::MakeWriter(options);
    EXPECT_EQ(writer->StorageSnapshot().Log().ok, 8u);
    EXPECT_EQ(writer->StorageSnapshot().DefaultSlot(), 1);
    // Target flash contents are not written to the state directory, so a restarted writer starts
    // with empty targets.
    EXPECT_TRUE(writer->TargetIn(1).Flash().empty()) << "targets are not storage";
}

TEST(Storage, DamagedStateIsReportedNotGuessed) {
    struct Case {
        const char* what;
        fs::path file;
        std::string content;
    };
    const Case cases[] = {
        {"setting of the wrong size", "set/slot2.set", "short"},
        {"default slot out of range", "default", "9\n"},
        {"image without its header", "image/slot1.img", "QELIMG1\x05"},
        {"log without counts", "log", "history=1\n"},
        {"version that is no number", "versions", "writer=x.y\n"},
    };
    // Each case puts a single bad file into an otherwise empty directory. The error text must
    // contain that file's name, such as slot2.set, not just a code.
    for (const auto& c : cases) {
        simtest::TempDir dir;
        fs::create_directories((dir.path() / c.file).parent_path());
        WriteFile(dir.path() / c.file, c.content);
        auto nand = sim::Nand::Open(dir.path());
        ASSERT_FALSE(nand.ok()) << c.what;
        EXPECT_EQ(nand.error().code, sim::ErrorCode::BadFormat) << c.what;
        EXPECT_NE(nand.error().text.find(c.file.filename().string()), std::string::npos) << c.what;
    }
}

TEST(Seeding, ImagesFromHexAndBinaryFiles) {
    simtest::TempDir dir;
    // Two data records, the second above an extended linear address of 0x0001.
    WriteFile(dir.path() / "app.hex",
              ":0400100001020304E2\n:020000040001F9\n:02000000AABB99\n:00000001FF\n");
    // The extended address record sets the upper 16 bits to 0x0001, so the record after it lands
    // at 0x10000-0x10001. The last written address is therefore 0x10001.
    auto hex = sim::LoadImageFile(dir.path() / "app.hex");
    ASSERT_TRUE(hex.ok()) << hex.error().text;
    EXPECT_EQ(hex.value().info.end, 0x10001u);
    // The length is the used size 0x10002 rounded up to a multiple of 512, giving 0x10200. Gaps
    // such as 0x0F are filled with 0xFF.
    EXPECT_EQ(hex.value().info.length, 0x10200u);
    EXPECT_EQ(hex.value().data[0x10], 0x01);
    EXPECT_EQ(hex.value().data[0x0F], 0xFF);
    EXPECT_EQ(hex.value().data[0x10000], 0xAA);
    EXPECT_EQ(hex.value().name, "app.hex");

    WriteFile(dir.path() / "app.bin", std::string(700, '\x11'));
    auto bin = sim::LoadImageFile(dir.path() / "app.bin");
    ASSERT_TRUE(bin.ok());
    // The 700 bytes round up to 1024, with end 699 and 0xFF padding from offset 700.
    EXPECT_EQ(bin.value().info.length, 1024u);
    EXPECT_EQ(bin.value().info.end, 699u);
    EXPECT_EQ(bin.value().data[700], 0xFF);
}

TEST(Seeding, BadFilesAreRefusedWithAReason) {
    simtest::TempDir dir;
    // bad.hex differs from the first good record only in its checksum byte. open.hex has no
    // end-of-file record.
    WriteFile(dir.path() / "bad.hex", ":0400100001020304E3\n:00000001FF\n");
    WriteFile(dir.path() / "open.hex", ":0400100001020304E2\n");
    WriteFile(dir.path() / "far.hex", ":020000040080\x37\x41\n:0100000000FF\n:00000001FF\n");
    WriteFile(dir.path() / "short.set", std::string(100, 0));
    WriteFile(dir.path() / "tiny.prs", "123");
    EXPECT_NE(sim::LoadImageFile(dir.path() / "bad.hex").error().text.find("checksum"),
              std::string::npos);
    EXPECT_EQ(sim::LoadImageFile(dir.path() / "open.hex").error().code, sim::ErrorCode::BadFormat);
    EXPECT_FALSE(sim::LoadImageFile(dir.path() / "far.hex").ok());
    EXPECT_FALSE(sim::LoadImageFile(dir.path() / "missing.bin").ok());
    EXPECT_FALSE(sim::LoadSettingFile(dir.path() / "short.set").ok());
    EXPECT_FALSE(sim::LoadParameterFile(dir.path() / "tiny.prs").ok());

    sim::Seed seed;
    seed.settings[9] = simtest::MakeSetting({});
    // SeedState returns an error value here because slot 9 is outside the setting slots.
    EXPECT_EQ(sim::SeedState(dir.path() / "state", seed)->code, sim::ErrorCode::BadSlot);
}

}  // namespace
