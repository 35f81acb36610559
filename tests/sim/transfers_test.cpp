/*
 * Exercises file transfers against the simulated writer: parameter, setting and image downloads
 * and uploads, firmware updates and target read-back. The helpers work together. PushFile and
 * DownloadImage send a file as 512-byte data frames, and PullItems collects CMD_NEXT items until
 * the closing answer. Raw Read calls are used where an answer is not one decoded frame, or where
 * its exact size on the wire matters. Tests that use a restart share a TempDir, and a fresh writer
 * is built over it so that only the stored state is compared.
 */
#include <gtest/gtest.h>

#include "sim/checksums.h"
#include "sim_fixture.h"

namespace {

using simtest::Bytes;
using simtest::Host;

// Only stateDir is set, with no seed or version, so the new writer knows just what an earlier
// writer stored in that directory.
std::unique_ptr<sim::Writer> RestartedWriter(const std::filesystem::path& state) {
    sim::WriterOptions options;
    options.stateDir = state;
    return simtest::MakeWriter(options);
}

// Pushes a file as 512-byte data frames, each answered by a status frame; returns the first
// status other than 1 (or 1), and sends the end request unless told not to.
uint8_t PushFile(Host& host, uint8_t dataHead, const Bytes& file, bool end = true) {
    // Each 512-byte slice must be answered 1 before the next is sent. The loop stops at the first
    // other status, and that status is returned.
    uint8_t result = 1;
    for (size_t offset = 0; offset < file.size() && result == 1; offset += 512) {
        result = host.Exchange(dataHead, Bytes(file.begin() + long(offset),
                                               file.begin() + long(offset + 512)))
                     .payload.at(0);
    }
    if (end) {
        host.Send(simtest::Req(CMD_END));
        // The end answer is read raw: 5 bytes are 3 header bytes, an empty payload and 2 CRC
        // bytes.
        EXPECT_EQ(host.Read(5).size(), 5u) << "the end of a file download is answered by 5 bytes";
        EXPECT_TRUE(host.Idle());
    }
    return result;
}

// Pulls `count` items and the closing answer; returns the concatenated payloads.
Bytes PullItems(Host& host, size_t count) {
    // A one-byte payload is how an error item looks, as with status 35 in the upload fault test,
    // so such an item fails the pull.
    Bytes all;
    for (size_t i = 0; i < count; ++i) {
        auto item = host.Exchange(CMD_NEXT);
        EXPECT_NE(item.payload.size(), 1u) << "error item " << i;
        all.insert(all.end(), item.payload.begin(), item.payload.end());
    }
    // The closing answer is not a frame with a payload; like the end of a download, it is 5 raw
    // bytes.
    host.Send(simtest::Req(CMD_NEXT));
    EXPECT_EQ(host.Read(5).size(), 5u) << "closing answer";
    EXPECT_TRUE(host.Idle());
    return all;
}

// Empty crc and length mean DownloadImage sends the values that truly match the data. Option 0
// leaves the image uploadable.
struct ImageSend {
    std::string name = "firmware.hex";
    Bytes data = simtest::PatternImage(1024);
    std::optional<uint32_t> crc;
    std::optional<uint32_t> length;
    uint8_t option = 0;
};

ImageSend WithInfo(std::optional<uint32_t> length, std::optional<uint32_t> crc) {
    ImageSend send;
    send.length = length;
    send.crc = crc;
    return send;
}

// The information frame holds the option byte, start 0, end size-1, length, the CRC32/BZIP2 of the
// data and a 14-character stamp. For the 1024-byte default that is 1+4+4+4+4+14 = 31 bytes, and
// end is 1023. The name, information and data frames get no answer, so CMD_END is the only place
// the outcome shows.
uint8_t DownloadImage(Host& host, uint8_t slot, const ImageSend& send) {
    EXPECT_EQ(host.Exchange(CMD_HEX_DOWNLOAD, {slot}).payload, (Bytes{1}));
    host.Send(simtest::Req(CMD_DATA_IMAGE, Bytes(send.name.begin(), send.name.end())));
    sim::ByteWriter info;
    info.u8(send.option).be32(0).be32(uint32_t(send.data.size() - 1));
    info.be32(send.length.value_or(uint32_t(send.data.size())));
    info.be32(send.crc.value_or(sim::Crc32Bzip2(send.data))).text("20240506070809", 14);
    host.Send(simtest::Req(CMD_DATA_IMAGE, info.take()));
    for (size_t offset = 0; offset < send.data.size(); offset += 512) {
        host.Send(simtest::Req(CMD_DATA_IMAGE, Bytes(send.data.begin() + long(offset),
                                                     send.data.begin() + long(offset + 512))));
    }
    EXPECT_TRUE(host.Idle()) << "image frames are not answered";
    return host.Exchange(CMD_END).payload.at(0);
}

TEST(ParameterFiles, DownloadListUploadAndRefusals) {
    auto writer = simtest::MakeWriter({});
    Host host(*writer);
    auto list = host.Exchange(CMD_PRM_LIST);
    // Status 1 is followed by a count of 0, and no items follow.
    EXPECT_EQ(list.payload, (Bytes{1, 0}));
    EXPECT_TRUE(host.Idle());
    EXPECT_EQ(host.Exchange(CMD_NEXT).payload, (Bytes{30})) << "an empty list has no items";

    Bytes prm = simtest::MakePrm({1, 2, 3, 4}, "DEVICE-FAMILY-1");
    EXPECT_EQ(host.Exchange(CMD_PRM_DOWNLOAD, {1, 2, 3, 4}).payload, (Bytes{1}));
    EXPECT_EQ(PushFile(host, CMD_DATA_PRM, prm), 1);

    EXPECT_EQ(host.Exchange(CMD_PRM_LIST).payload, (Bytes{1, 1}));
    Bytes entry = PullItems(host, 1);
    // Each list entry is the 4-byte identifier followed by the zero-terminated name, 36 bytes in
    // all.
    ASSERT_EQ(entry.size(), 36u);
    EXPECT_EQ(Bytes(entry.begin(), entry.begin() + 4), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&entry[4])), "DEVICE-FAMILY-1");

    EXPECT_EQ(host.Exchange(CMD_PRM_UPLOAD, {1, 2, 3, 4}).payload, (Bytes{1}));
    // A parameter file is pulled as 32 items of 512 bytes, 16384 bytes in all. The tooLong file
    // below is one block more than that.
    EXPECT_EQ(PullItems(host, 32), prm);

    // Downloading an identifier that is already stored answers 3, and uploading an unknown one
    // answers 5.
    EXPECT_EQ(host.Exchange(CMD_PRM_DOWNLOAD, {1, 2, 3, 4}).payload, (Bytes{3})) << "stored";
    EXPECT_EQ(host.Exchange(CMD_PRM_UPLOAD, {9, 9, 9, 9}).payload, (Bytes{5}));
    EXPECT_EQ(host.Exchange(CMD_PRM_DOWNLOAD, {5, 5, 5, 5}).payload, (Bytes{1}));
    Bytes tooLong(16384 + 512, 0);
    EXPECT_EQ(PushFile(host, CMD_DATA_PRM, tooLong), 4) << "a 33rd block has no room";
    // A download refused partway through must not add an entry, so the count stays at 1.
    EXPECT_EQ(host.Exchange(CMD_PRM_LIST).payload, (Bytes{1, 1})) << "the refused file is not kept";
}

TEST(SettingFiles, SlotsListDefaultAndDelete) {
    auto writer = simtest::MakeWriter({});
    Host host(*writer);
    simtest::SettingRecipe recipe;
    recipe.name = "LINE-2";
    recipe.prmName = "PRM-X-WITH-A-NAME-OF-31-LETTERS";
    Bytes setting = simtest::MakeSetting(recipe);
    EXPECT_EQ(host.Exchange(CMD_SET_DOWNLOAD, {2}).payload, (Bytes{1}));
    EXPECT_EQ(PushFile(host, CMD_DATA_SET, setting), 1);

    EXPECT_EQ(host.Exchange(CMD_SET_LIST).payload, (Bytes{1}));
    // All eight slots are listed whether filled or not. Each item is 65 bytes: the slot number, a
    // name field from byte 1 and a parameter name field from byte 35.
    for (uint8_t slot = 1; slot <= 8; ++slot) {
        auto item = host.Exchange(CMD_NEXT);
        ASSERT_EQ(item.payload.size(), 65u) << "a 70-byte item";
        EXPECT_EQ(item.payload[0], slot);
        std::string first(reinterpret_cast<const char*>(&item.payload[1]));
        std::string second(reinterpret_cast<const char*>(&item.payload[35]));
        EXPECT_EQ(first, slot == 2 ? "LINE-2" : "") << int(slot);
        // The 31-letter parameter name comes back cut to 29 characters, because its 30-byte field
        // ends with a terminator.
        EXPECT_EQ(second, slot == 2 ? "PRM-X-WITH-A-NAME-OF-31-LETTE" : "") << int(slot);
    }
    host.Send(simtest::Req(CMD_NEXT));
    EXPECT_EQ(host.Read(5).size(), 5u);

    EXPECT_EQ(host.Exchange(CMD_SET_UPLOAD, {2}).payload, (Bytes{1}));
    EXPECT_EQ(PullItems(host, 32), setting);
    EXPECT_EQ(host.Exchange(CMD_SET_UPLOAD, {3}).payload, (Bytes{6}));

    EXPECT_EQ(host.Exchange(CMD_SET_DEFAULT_GET).payload, (Bytes{0xFF}));
    // This request is built by hand rather than through Req. CRC16/KERMIT is computed over the
    // head and the bytes after it, and appended low byte first.
    Bytes defaultSet{CMD_SET_DEFAULT_SET, 0, 0, 2};
    uint16_t crc = sim::Crc16Kermit(defaultSet);
    defaultSet.push_back(uint8_t(crc));
    defaultSet.push_back(uint8_t(crc >> 8));
    host.Send(defaultSet);
    EXPECT_EQ(host.ReadFrame().payload, (Bytes{1}));
    // Setting the slot that is already the default answers 7, and an empty slot answers 6.
    EXPECT_EQ(host.Exchange(CMD_SET_DEFAULT_SET, {2}).payload, (Bytes{7})) << "already default";
    EXPECT_EQ(host.Exchange(CMD_SET_DEFAULT_SET, {4}).payload, (Bytes{6})) << "empty slot";
    EXPECT_EQ(host.Exchange(CMD_SET_DEFAULT_GET).payload, (Bytes{2}));

    EXPECT_EQ(host.Exchange(CMD_SET_DELETE, {2}).payload, (Bytes{1}));
    EXPECT_EQ(host.Exchange(CMD_SET_DELETE, {2}).payload, (Bytes{6}));
    // Deleting the default slot clears the default back to 0xFF.
    EXPECT_EQ(host.Exchange(CMD_SET_DEFAULT_GET).payload, (Bytes{0xFF}));
    EXPECT_EQ(host.Exchange(CMD_SET_DOWNLOAD, {9}).payload, (Bytes{6}));
}

TEST(Transfers, AnUnfinishedDownloadLeavesTheStoredFileIntact) {
    simtest::TempDir dir;
    sim::WriterOptions options;
    options.stateDir = dir.path();
    options.seed = simtest::ReadyWriterSeed();
    auto writer = simtest::MakeWriter(options);
    Host host(*writer);
    Bytes before = *writer->StorageSnapshot().Setting(1);

    // A setting download interrupted by another command.
    host.Exchange(CMD_SET_DOWNLOAD, {1});
    // Ten blocks are pushed with no end request. The build-number command that follows drops the
    // transfer, so the later CMD_END finds nothing to end and answers 30.
    PushFile(host, CMD_DATA_SET, Bytes(5120, 0x77), false);
    EXPECT_EQ(host.Exchange(CMD_BUILD_NO).payload.size(), 2u);
    host.Send(simtest::Req(CMD_END));
    EXPECT_EQ(host.ReadFrame().payload, (Bytes{30})) << "the transfer is gone";
    EXPECT_EQ(*writer->StorageSnapshot().Setting(1), before);

    // An image download cut by a new connection.
    host.Exchange(CMD_HEX_DOWNLOAD, {1});
    host.Send(simtest::Req(CMD_DATA_IMAGE, {'x'}));
    // Reconnect drops the image transfer in the same way, and the seeded image keeps its name.
    writer->Reconnect();
    host.Send(simtest::Req(CMD_END));
    EXPECT_EQ(host.ReadFrame().payload, (Bytes{30}));
    EXPECT_EQ(writer->StorageSnapshot().Image(1)->name, "app.hex");

    // A setting download with fewer than 32 blocks is not stored either.
    host.Exchange(CMD_SET_DOWNLOAD, {1});
    // This two-block download is ended normally and still is not kept. It is checked through a
    // restarted writer, so the result comes from disk and not from memory.
    PushFile(host, CMD_DATA_SET, Bytes(1024, 0x55));
    auto restarted = RestartedWriter(dir.path());
    EXPECT_EQ(*restarted->StorageSnapshot().Setting(1), before);
}

TEST(Images, DownloadInformationAndUploadRoundTrip) {
    auto writer = simtest::MakeWriter({});
    Host host(*writer);
    ImageSend send;
    EXPECT_EQ(DownloadImage(host, 3, send), 1);

    EXPECT_EQ(host.Exchange(CMD_HEX_INFO, {3}).payload, (Bytes{1}));
    host.Send(simtest::Req(CMD_NEXT));
    // The name item is read as 517 raw bytes, which is 3 header bytes, 512 payload bytes and 2 CRC
    // bytes, so the name starts at byte 3.
    Bytes name = host.Read(517);
    ASSERT_EQ(name.size(), 517u) << "the name item is read in one 517-byte read";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&name[3])), "firmware.hex");
    host.Send(simtest::Req(CMD_NEXT));
    // The 23-byte information item holds 18 payload bytes. The stamp is at bytes 3-16, followed by
    // the CRC high byte first.
    Bytes info = host.Read(23);
    ASSERT_EQ(info.size(), 23u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&info[3]), 14), "20240506070809");
    uint32_t crc = sim::Crc32Bzip2(send.data);
    EXPECT_EQ(Bytes(info.begin() + 17, info.begin() + 21),
              (Bytes{uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)}));
    host.Send(simtest::Req(CMD_NEXT));
    EXPECT_EQ(host.Read(5).size(), 5u);

    EXPECT_EQ(host.Exchange(CMD_HEX_UPLOAD, {3}).payload, (Bytes{1}));
    EXPECT_EQ(host.Exchange(CMD_NEXT).payload.size(), 512u);
    auto infoItem = host.Exchange(CMD_NEXT).payload;
    ASSERT_EQ(infoItem.size(), 31u);
    // The uploaded information item is the 31 bytes that were sent. Its length field starts at
    // offset 9 (1 + 4 + 4) and reads 1024.
    EXPECT_EQ(Bytes(infoItem.begin() + 9, infoItem.begin() + 13), (Bytes{0, 0, 4, 0}));
    EXPECT_EQ(PullItems(host, 2), send.data);

    // An empty image slot answers 8 and slot 0 answers 6.
    EXPECT_EQ(host.Exchange(CMD_HEX_UPLOAD, {4}).payload, (Bytes{8}));
    EXPECT_EQ(host.Exchange(CMD_HEX_INFO, {0}).payload, (Bytes{6}));
}

TEST(Images, DownloadsThatMustNotBeStored) {
    struct Case {
        const char* what;
        ImageSend send;
        uint8_t status;
    };
    const Case cases[] = {
        {"CRC of the information does not match", WithInfo(std::nullopt, 0x12345678), 16},
        {"length of the information does not match", WithInfo(512, std::nullopt), 16},
        {"beyond the 8 MiB limit", WithInfo(0x800200, std::nullopt), 33},
    };
    for (const auto& c : cases) {
        auto writer = simtest::MakeWriter({});
        Host host(*writer);
        EXPECT_EQ(DownloadImage(host, 1, c.send), c.status) << c.what;
        EXPECT_EQ(writer->StorageSnapshot().Image(1), nullptr) << c.what;
    }
}

TEST(Images, SecuredImageIsNotUploadedAndSingleWriterHasOneImage) {
    sim::WriterOptions options;
    options.variant = sim::Variant::Single;
    auto writer = simtest::MakeWriter(options);
    Host host(*writer);
    // The single-writer form of the download sends no slot byte.
    EXPECT_EQ(host.Exchange(CMD_HEX_DOWNLOAD).payload, (Bytes{1}));
    host.Send(simtest::Req(CMD_DATA_IMAGE, {'a'}));
    Bytes data(512, 0x42);
    sim::ByteWriter info;
    // Option byte 1 marks the image as secured, so it is stored, but uploading it answers 14.
    info.u8(1).be32(0).be32(511).be32(512).be32(sim::Crc32Bzip2(data)).fill('0', 14);
    host.Send(simtest::Req(CMD_DATA_IMAGE, info.take()));
    host.Send(simtest::Req(CMD_DATA_IMAGE, data));
    EXPECT_EQ(host.Exchange(CMD_END).payload, (Bytes{1}));
    EXPECT_NE(writer->StorageSnapshot().Image(1), nullptr);
    EXPECT_EQ(host.Exchange(CMD_HEX_UPLOAD).payload, (Bytes{14}));
}

TEST(Images, ReadErrorInsideTheUploadIsAnErrorItem) {
    sim::WriterOptions options;
    options.seed = simtest::ReadyWriterSeed();
    // The fault applies to the third frame pulled after the upload command. The first two pulls
    // succeed, and the third answers the one-byte item 35.
    options.faults.writer = {{CMD_HEX_UPLOAD, 35, 3}};
    auto writer = simtest::MakeWriter(options);
    Host host(*writer);
    host.Exchange(CMD_HEX_UPLOAD, {1});
    host.Exchange(CMD_NEXT);
    host.Exchange(CMD_NEXT);
    EXPECT_EQ(host.Exchange(CMD_NEXT).payload, (Bytes{35}));
}

TEST(CrcErrors, InjectedAndRealOnesAreAnsweredWith16AndStoreNothing) {
    sim::WriterOptions options;
    // The first two downloads are refused with 16, whatever their kind. Here that is one image and
    // one parameter file.
    options.faults.crcErrors = 2;
    auto writer = simtest::MakeWriter(options);
    Host host(*writer);
    EXPECT_EQ(DownloadImage(host, 1, {}), 16);
    host.Exchange(CMD_PRM_DOWNLOAD, {1, 1, 1, 1});
    EXPECT_EQ(PushFile(host, CMD_DATA_PRM, simtest::MakePrm({1, 1, 1, 1}, "P")), 16);
    EXPECT_TRUE(writer->StorageSnapshot().ParameterFiles().empty());
    // The knob is spent: the repeated downloads go through.
    EXPECT_EQ(DownloadImage(host, 1, {}), 1);

    // A data frame damaged on the way spoils the image download.
    host.Exchange(CMD_HEX_DOWNLOAD, {2});
    host.Send(simtest::Req(CMD_DATA_IMAGE, {'n'}));
    Bytes damaged = simtest::Req(CMD_DATA_IMAGE, Bytes(31, 0));
    // Byte 10 lies inside the payload, after the 3 header bytes. The data frame gets no answer, so
    // the spoiled CRC is reported only by CMD_END.
    damaged[10] ^= 0x01;
    host.Send(damaged);
    EXPECT_EQ(host.Exchange(CMD_END).payload, (Bytes{16}));
    EXPECT_EQ(writer->StorageSnapshot().Image(2), nullptr);
}

TEST(Firmware, UpdateReplacesTheVersionsAndSurvivesARestart) {
    simtest::TempDir dir;
    sim::WriterOptions options;
    options.stateDir = dir.path();
    options.writerVersion = sim::FirmwareVersion{1, 1};
    auto writer = simtest::MakeWriter(options);
    Host host(*writer);
    EXPECT_EQ(host.Exchange(CMD_FIRM_UPDATE).payload, (Bytes{1}));
    EXPECT_EQ(host.Exchange(CMD_DATA_FIRMWARE, Bytes(512, 0xA5)).payload, (Bytes{1}));
    EXPECT_EQ(host.Exchange(CMD_DATA_FIRMWARE, Bytes(512, 0x5A)).payload, (Bytes{1}));
    EXPECT_EQ(host.Exchange(CMD_END).payload, (Bytes{1}));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "firmware" / "writer.bin"));

    auto restarted = RestartedWriter(dir.path());
    Host again(*restarted);
    again.Exchange(CMD_START);
    again.Exchange(CMD_NEXT);
    auto info = again.Exchange(CMD_NEXT).payload;
    // The restarted writer is built with no version option. It reads 1.5 here, not the 1.1 the
    // first writer was given, so the version comes from the stored firmware.
    EXPECT_EQ(Bytes(info.begin() + 3, info.begin() + 5), (Bytes{1, 5}));
}

TEST(Firmware, SocketUnitUpdateAnswersPerSocketAndRefusals) {
    sim::WriterOptions options;
    options.sockets = {1, 2};
    options.faults.writer = {{CMD_SOCKET_FIRM_UPDATE, 15, 2}};
    auto writer = simtest::MakeWriter(options);
    Host host(*writer);
    // Status 1 is followed by one flag for each of eight sockets; only fitted sockets 1 and 2 are
    // set.
    EXPECT_EQ(host.Exchange(CMD_SOCKET_FIRM_UPDATE).payload, (Bytes{1, 1, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(host.Exchange(CMD_DATA_FIRMWARE, Bytes(512, 0)).payload.size(), 9u);
    // The injected fault hits the second data frame, and CMD_END repeats its code 15. A writer
    // update that ended with no data frame also answers 15.
    EXPECT_EQ(host.Exchange(CMD_DATA_FIRMWARE, Bytes(512, 0)).payload.at(0), 15);
    EXPECT_EQ(host.Exchange(CMD_END).payload.at(0), 15);
    EXPECT_EQ(host.Exchange(CMD_FIRM_UPDATE).payload, (Bytes{1}));
    EXPECT_EQ(host.Exchange(CMD_END).payload, (Bytes{15})) << "no firmware arrived";

    sim::WriterOptions single;
    single.variant = sim::Variant::Single;
    auto singleWriter = simtest::MakeWriter(single);
    Host singleHost(*singleWriter);
    // The single variant treats the socket firmware command as unknown.
    EXPECT_EQ(singleHost.Exchange(CMD_SOCKET_FIRM_UPDATE).payload, (Bytes{30}));
}

TEST(ReadBack, StreamsTheTargetThenAnEndFrame) {
    simtest::ManualClock clock;
    sim::WriterOptions options;
    options.sockets = {1, 2, 3};
    options.clock = clock.Function();
    simtest::SettingRecipe readDisabled;
    readDisabled.securityByte = 0xF7;
    options.seed = simtest::ReadyWriterSeed(readDisabled);
    options.faults.targets = {{3, CMD_READ, 43}};
    auto writer = simtest::MakeWriter(options);
    Host host(*writer);
    sim::Target target;
    auto flash = target.Range(0, 0xFFF);
    // Target 1 holds 4096 bytes, 0x000-0xFFF, that count up, so any misplaced block changes the
    // comparison.
    for (size_t i = 0; i < flash.size(); ++i) flash[i] = uint8_t(i);
    writer->LoadTarget(1, target);

    EXPECT_EQ(host.Exchange(CMD_READ, {1}).payload, (Bytes{1}));
    Bytes read;
    // The 4096 bytes arrive as eight raw 517-byte frames, each with 512 data bytes after a 3-byte
    // header. They are followed by a CMD_END frame of the same size with 0 at byte 3.
    for (int frame = 0; frame < 8; ++frame) {
        Bytes bytes = host.Read(517);
        ASSERT_EQ(bytes.size(), 517u);
        EXPECT_EQ(bytes[0], CMD_READ);
        read.insert(read.end(), bytes.begin() + 3, bytes.begin() + 515);
    }
    EXPECT_EQ(read, Bytes(flash.begin(), flash.end()));
    Bytes end = host.Read(517);
    ASSERT_EQ(end.size(), 517u);
    EXPECT_EQ(end[0], CMD_END);
    EXPECT_EQ(end[3], 0);
    EXPECT_TRUE(host.Idle());

    // After the security command the device refuses to be read.
    host.Exchange(CMD_SECURITY);
    // The clock only moves when the test advances it. This one-second step is the only time that
    // passes between the security command and the read.
    clock.Advance(std::chrono::seconds(1));
    host.Exchange(CMD_READ, {1});
    Bytes refused = host.Read(517);
    // The refused read begins with CMD_END and length 0x0200, followed by 0x1F and 16.
    EXPECT_EQ(Bytes(refused.begin(), refused.begin() + 5), (Bytes{CMD_END, 2, 0, 0x1F, 16}));
    host.Exchange(CMD_READ, {3});
    EXPECT_EQ(host.Read(517).at(4), 43);
    host.Exchange(CMD_READ, {4});
    // Socket 3 answers its injected code 43 and socket 4, which is not fitted, answers 44. Slot 9
    // is not accepted at all and answers 30.
    EXPECT_EQ(host.Read(517).at(4), 44) << "no unit in socket 4";
    EXPECT_EQ(host.Exchange(CMD_READ, {9}).payload, (Bytes{30}));
}

}  // namespace
