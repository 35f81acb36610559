// What the requests read from the session block, as the layer fills it.
#include "commands/request_inputs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "commands/checksums.h"

namespace qel::commands {
namespace {

TEST(RequestInputs, SerialNumbersArePairsPerGangSocketAndOneValueForTheSingleWriter) {
    SerialPlan plan;
    plan.address = 0x3F00;
    plan.size = 8;
    // A start two below the 32-bit limit makes the low word overflow at the third socket: index 2
    // gives 0xFFFFFFFE + 2 = 0x1_0000_0000, stored as {1, 0}.
    plan.start = 0xFFFFFFFE;
    auto session = std::make_unique<SessionBlock>();
    // The third argument picks the gang layout, which fills SocketSerials per socket; with false,
    // the single writer's one SerialValue is set instead.
    ArmSerialNumbers(*session, plan, true);
    EXPECT_EQ(session->SerialStart, 0x3F00u);
    // SerialKind takes the plan's size in bytes: 8 here and 2 in the single case below.
    EXPECT_EQ(session->SerialKind, 8);
    // First word high, second word low; the second wraps into the first.
    const uint32_t expected[8][2] = {{0, 0xFFFFFFFE}, {0, 0xFFFFFFFF}, {1, 0}, {1, 1},
                                     {1, 2},          {1, 3},          {1, 4}, {1, 5}};
    for (unsigned i = 0; i < 8; ++i) {
        EXPECT_EQ(session->SocketSerials[i][0], expected[i][0]) << i;
        EXPECT_EQ(session->SocketSerials[i][1], expected[i][1]) << i;
    }

    plan.size = 2;
    plan.start = 0x1234;
    auto single = std::make_unique<SessionBlock>();
    ArmSerialNumbers(*single, plan, false);
    EXPECT_EQ(single->SerialValue, 0x1234u);
    EXPECT_EQ(single->SerialKind, 2);
    EXPECT_EQ(single->SocketSerials[1][1], 0u);  // the pairs are the gang writer's
}

TEST(RequestInputs, AnImageDownloadCarriesItsCrcNameAndTime) {
    std::vector<uint8_t> bytes(0x200, 0xFF);
    bytes[0] = 0x12;
    DownloadImage image;
    image.fileName = std::string(300, 'n');  // longer than the name frame carries
    image.bytes = bytes;
    image.start = 0x10;
    image.end = 0x1FF;
    image.checksum = 0xBEEF;
    image.timestamp = "20261213001502";
    image.security = true;

    auto session = std::make_unique<SessionBlock>();
    // The whole field is filled with 'x' and no terminator, so strlen can stop at 255 only if the
    // fill writes its own terminator over the old name.
    std::memset(session->ImageFileName, 'x', sizeof session->ImageFileName);
    FillImageDownload(*session, image);
    EXPECT_EQ(session->ImageLength, 0x200u);
    EXPECT_EQ(session->ImageStartAddress, 0x10u);
    EXPECT_EQ(session->ImageEndAddress, 0x1FFu);
    EXPECT_EQ(session->HexImageSum, 0xBEEF);
    EXPECT_EQ(session->ImageOption, 1);
    // Length and CRC cover the whole 0x200-byte buffer, not only the 0x10..0x1FF range given by
    // start and end.
    EXPECT_EQ(session->ImageCrc, Crc32Bzip2(bytes));
    // The block points at the caller's bytes rather than holding a copy, so the buffer has to
    // outlive any use of the block.
    EXPECT_EQ(session->ImageBuffer, bytes.data());
    EXPECT_EQ(std::strlen(session->ImageFileName), 255u);  // cut, and the old name cleared
    EXPECT_EQ(std::string(session->ImageTimestamp, 14), "20261213001502");
}

TEST(RequestInputs, SocketsSlotsAndReadTargetLandInTheirFields) {
    auto session = std::make_unique<SessionBlock>();
    // The set string is read from the right: its last character is socket 1, which gives enabled
    // sockets 1, 3 and 8.
    ChooseSockets(*session, SocketSet("10000101"));
    const uint32_t enabled[8] = {1, 0, 1, 0, 0, 0, 0, 1};
    for (unsigned i = 0; i < 8; ++i) EXPECT_EQ(session->SocketEnabled[i], enabled[i]) << i;

    FillRead(*session, 5, 0x4000);
    EXPECT_EQ(session->ReadSocket, 5);
    EXPECT_EQ(session->ReadLength, 0x4000u);

    std::vector<uint8_t> setting(16384, 0xA5);
    FillSetSend(*session, setting, 3);
    EXPECT_EQ(session->ActiveSetNumber, 3);
    // Checking the last of the 16384 bytes shows that the whole setting image was copied.
    EXPECT_EQ(session->SettingImage[16383], 0xA5);
    FillSetDelete(*session, 4, 9);
    EXPECT_EQ(session->DeleteSetNumber, 4);
    EXPECT_EQ(session->DeleteMode, 9u);

    std::vector<uint8_t> firmware(0xE001, 0);
    session->WriterResult = 7;  // left from an earlier request
    FillFirmware(*session, firmware, 2);
    EXPECT_EQ(session->FirmwareLength, 0xE001u);
    EXPECT_EQ(session->FirmwareTarget, 2u);
    EXPECT_EQ(session->WriterResult, 0u);  // the update's status is read back from it
}

}  // namespace
}  // namespace qel::commands
