// What a front end shows of the session: the set-up panel values with their formats, the stored
// image, the writer's version and the version checks after an initialization.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "commands/log_history.h"
#include "commands/parameter_file.h"
#include "commands/read_back.h"
#include "commands/setting_file.h"
#include "commands/setup_panel.h"
#include "commands/version_checks.h"
#include "setup/parameter_image.h"
#include "setup/setting_layout.h"

namespace qel::commands {
namespace {

namespace set = qel::setup::set;

std::unique_ptr<SessionBlock> EmptySession() {
    return std::make_unique<SessionBlock>();
}

// Writes the value low byte first, with no bounds check, so offset + 4 must lie within the image.
// For example, 115200 (0x1C200) is stored as the bytes 00 C2 01 00.
void PutLe32(uint8_t* image, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) image[offset + i] = uint8_t(value >> (8 * i));
}

// Copies major then minor into the two bytes of slot `index`, whatever that slot's field type is.
// Callers first fill every slot with 0xFF, and the cases treat such a slot as having no socket
// fitted.
void SetSocketVersion(SessionBlock& session, unsigned index, uint8_t major, uint8_t minor) {
    const uint8_t bytes[2] = {major, minor};
    std::memcpy(&session.SocketVersions[index], bytes, sizeof bytes);
}

// Uses the directory named by QEL_SAMPLES_DIR. When the variable is unset, it falls back to
// "samples", resolved against the working directory.
std::string Sample(const std::string& name) {
    const char* dir = std::getenv("QEL_SAMPLES_DIR");
    return std::string(dir ? dir : "samples") + "/" + name;
}

// Digits are grouped in threes counted from the right, so values below 1000 (0 and 999) get no
// comma.
TEST(SetupPanel, NumbersGetACommaBetweenThousands) {
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {12345, "12,345"},
        {123456, "123,456"},
        {1234567, "1,234,567"},
        {20000000, "20,000,000"},
        {123456789, "123,456,789"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(WithThousandsCommas(value), text);
}

// The kind byte chooses both the label and which stored speed is shown. Kinds 1, 2 and 5 show the
// serial clock in Hz, kinds 3 and 4 show the baud rate in bps, and kinds 0 and 6 leave both fields
// empty.
TEST(SetupPanel, CommunicationFollowsTheInterfaceKind) {
    struct Case {
        uint8_t kind;
        std::optional<std::string> method;
        std::optional<std::string> speed;
    };
    const Case cases[] = {
        {1, "SIO", "1,000,000 Hz"},      {2, "SIO+H/S", "1,000,000 Hz"},
        {3, "UART", "115,200 bps"},      {4, "UART", "115,200 bps"},
        {5, "SIO", "1,000,000 Hz"},      {0, std::nullopt, std::nullopt},
        {6, std::nullopt, std::nullopt},
    };
    auto session = EmptySession();
    // The panel shows no method unless a default set is present (see the DefaultSetPresent = 0
    // case below), so this must be set before the kinds are tried.
    session->DefaultSetPresent = 1;
    // Both speeds are stored once up front, and only the kind byte changes from case to case.
    PutLe32(session->SettingImage, set::kBaudRate, 115200);
    PutLe32(session->SettingImage, set::kSerialClock, 1000000);
    for (const Case& c : cases) {
        session->SettingImage[set::kInterfaceKind] = c.kind;
        const SetupPanel panel = SetupPanelOf(*session);
        EXPECT_EQ(panel.method, c.method) << int(c.kind);
        EXPECT_EQ(panel.speed, c.speed) << int(c.kind);
    }
}

TEST(SetupPanel, OscillatorAndOperationMode) {
    struct Case {
        uint8_t family, subKind, multiplier, clockSource, mode;
        const char* oscillator;
        const char* operation;
    };
    // The multiplier code reads as two hex digits, so 0x45 shows 4.5 and 0x20 shows 2.0, while
    // both 0x00 and 0x10 show 1.0. Clock source 0 adds "   On Target". Family 3 with sub-kind 1
    // shows "Internal" whatever the oscillator. Mode 1 shows the range end as five hex digits.
    // Trailing spaces are compared exactly.
    const Case cases[] = {
        {1, 0, 0x45, 1, 0, "8,000,000 * 4.5 ", "Chip"},
        {1, 0, 0x00, 1, 1, "8,000,000 * 1.0", "Block 00000 - 3FFFF"},
        {1, 0, 0x10, 0, 1, "8,000,000 * 1.0   On Target", "Block 00000 - 3FFFF"},
        {3, 1, 0x10, 0, 0, "Internal", "Chip"},
        {3, 0, 0x20, 1, 0, "8,000,000 * 2.0 ", "Chip"},
    };
    auto session = EmptySession();
    session->DefaultSetPresent = 1;
    // A length of 16384 makes the family and sub-kind bytes count as present in the image.
    session->Parameters.ImageLength = 16384;
    PutLe32(session->SettingImage, set::kOscillator, 8000000);
    PutLe32(session->SettingImage, set::kRangeEnd, 0x3FFFF);
    for (const Case& c : cases) {
        session->Parameters.Image[qel::setup::prm::kFamily] = c.family;
        session->Parameters.Image[qel::setup::prm::kSubKind] = c.subKind;
        session->SettingImage[set::kMultiplierCode] = c.multiplier;
        session->SettingImage[set::kClockSource] = c.clockSource;
        session->SettingImage[set::kOperationMode] = c.mode;
        const SetupPanel panel = SetupPanelOf(*session);
        EXPECT_EQ(panel.oscillator, c.oscillator);
        EXPECT_EQ(panel.operationMode, c.operation);
    }
    // The parameter record says how much of its image is there: a short one is not read.
    session->Parameters.ImageLength = 10;
    session->Parameters.Image[qel::setup::prm::kFamily] = 3;
    session->Parameters.Image[qel::setup::prm::kSubKind] = 1;
    // Only inequality is checked, so what the panel shows instead of "Internal" is left open.
    EXPECT_NE(SetupPanelOf(*session).oscillator, "Internal");
}

TEST(SetupPanel, NamesComeFromTheSettingAndItsDeviceRecord) {
    // These reads depend on the sample files being reachable through Sample(), so a missing
    // directory fails at the ASSERTs below.
    auto prm = ReadParameterFile(Sample("family1.prs"));
    auto setting = ReadSettingFile(Sample("family1.set"));
    ASSERT_TRUE(std::holds_alternative<ParameterFile>(prm));
    ASSERT_TRUE(std::holds_alternative<SettingFile>(setting));
    const ParameterFile& parameters = std::get<ParameterFile>(prm);
    const SettingFile& file = std::get<SettingFile>(setting);

    auto session = EmptySession();
    // Copies as many bytes as the session's record holds out of the record the reader produced.
    std::memcpy(&session->Parameters, parameters.record.get(), sizeof session->Parameters);
    // This relies on the file image being no larger than SettingImage, because the copy is sized
    // by the file.
    std::memcpy(session->SettingImage, file.image.data(), file.image.size());
    session->DefaultSetNumber = 3;

    // With no default set present, only the set number shows: the file names, the device name and
    // the method stay empty.
    session->DefaultSetPresent = 0;
    SetupPanel panel = SetupPanelOf(*session);
    EXPECT_EQ(panel.settingNumber, "3");
    EXPECT_TRUE(panel.settingFile.empty());
    EXPECT_TRUE(panel.targetDevice.empty());
    EXPECT_FALSE(panel.method);

    session->DefaultSetPresent = 1;
    panel = SetupPanelOf(*session);
    EXPECT_EQ(panel.settingFile, file.Name());
    EXPECT_EQ(panel.parameterFile, file.PrmName());
    EXPECT_EQ(panel.parameterFile, parameters.Name());
    // In the current layout, the setting's device-index byte selects a device record directly, and
    // the panel must show that record's name.
    const auto record =
        qel::setup::prm::ReadDeviceRecord(parameters.Image(), file.image[set::kDeviceIndex]);
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->name.empty());
    EXPECT_EQ(panel.targetDevice, record->name);

    // A setting of the earlier layout names the position among the usable device records.
    const auto usable = qel::setup::prm::UsableDeviceIndices(parameters.Image());
    ASSERT_FALSE(usable.empty());
    session->SettingImage[set::kMarker] = set::kEarlierLayout;
    // Under the earlier-layout marker, the index is a position within the usable-record list. The
    // last position must map to usable.back(), not to the raw record with that number.
    session->SettingImage[set::kDeviceIndex] = uint8_t(usable.size() - 1);
    EXPECT_EQ(SetupPanelOf(*session).targetDevice,
              qel::setup::prm::ReadDeviceRecord(parameters.Image(), usable.back())->name);
    session->SettingImage[set::kDeviceIndex] = uint8_t(usable.size());  // beyond the records
    EXPECT_EQ(SetupPanelOf(*session).targetDevice, "");
}

// The view is built from the session alone, and the boolean chooses the date order used for the
// timestamp.
TEST(StoredImageView, CrcAndTimeStampFollowTheLanguage) {
    auto session = EmptySession();
    std::strcpy(session->StoredImageName, "program.hex");
    StoredImageView view = StoredImageViewOf(*session, false);
    EXPECT_EQ(view.name, "program.hex");
    EXPECT_EQ(view.crc, "");  // no CRC stored
    EXPECT_EQ(view.timestamp, "");

    session->ImageCrc = 0x1234ABCD;
    std::memcpy(session->ImageTimestamp, "20261213001502", 14);
    view = StoredImageViewOf(*session, false);
    // The CRC is shown as eight upper-case hex digits.
    EXPECT_EQ(view.crc, "1234ABCD");
    // The stored 14 digits are read as year, month, day, hour, minute and second. Passing false
    // gives day/month/year order, and passing true gives year/month/day.
    EXPECT_EQ(view.timestamp, "13/12/2026 00:15:02");
    EXPECT_EQ(StoredImageViewOf(*session, true).timestamp, "2026/12/13 00:15:02");
    // The three damaged stamps are one digit short, contain separators, or contain a control byte.
    // Each must give an empty timestamp rather than a partly parsed one.
    for (const char* damaged : {"2026121300150", "2026-12-13 001",
                                "20261213\x01"
                                "01502"}) {
        // Clearing the field first keeps the digits of the earlier valid stamp from filling in
        // what a shorter damaged text leaves out.
        std::memset(session->ImageTimestamp, 0, sizeof session->ImageTimestamp);
        // The length is clamped so that no damaged text can write past the field.
        std::memcpy(session->ImageTimestamp, damaged,
                    std::min(std::strlen(damaged), sizeof session->ImageTimestamp));
        EXPECT_EQ(StoredImageViewOf(*session, false).timestamp, "") << damaged;
    }

    session->StartInfoValue = 0x0102;
    session->BuildNumber = 12;
    // The high byte of StartInfoValue is the major number and the low byte is the minor, printed
    // with two digits, while the build gets four digits: 0x0102 with build 12 gives
    // "V1.02(Build0012)".
    EXPECT_EQ(WriterVersionLabel(*session), "V1.02(Build0012)");
}

TEST(VersionChecks, SocketsMustAgreeAndBeCurrent) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint8_t, uint8_t>> sockets;  // fitted sockets from socket 1 on
        SocketVersionCheck expected;
    };
    // The cases put the threshold between 2.1 (old) and 2.2 (current). Differing versions win over
    // old ones, as "differing and old" shows, and no fitted socket counts as OK.
    const Case cases[] = {
        {"none fitted", {}, SocketVersionCheck::kOk},
        {"two alike", {{2, 3}, {2, 3}}, SocketVersionCheck::kOk},
        {"oldest current", {{2, 2}}, SocketVersionCheck::kOk},
        {"differing", {{2, 3}, {2, 4}}, SocketVersionCheck::kDiffering},
        {"differing and old", {{2, 1}, {2, 4}}, SocketVersionCheck::kDiffering},
        {"one old", {{2, 1}}, SocketVersionCheck::kOld},
        {"all old", {{1, 9}, {1, 9}, {1, 9}}, SocketVersionCheck::kOld},
    };
    for (const Case& c : cases) {
        auto session = EmptySession();
        std::memset(session->SocketVersions, 0xFF, sizeof session->SocketVersions);
        for (size_t i = 0; i < c.sockets.size(); ++i)
            SetSocketVersion(*session, unsigned(i), c.sockets[i].first, c.sockets[i].second);
        // 0x0102 keeps the gang writer firmware from counting as old, so only the socket result
        // varies.
        session->StartInfoValue = 0x0102;
        const GangVersionCheck check = CheckGangVersions(*session);
        EXPECT_EQ(check.sockets, c.expected) << c.name;
        // In these cases an update is required exactly when the socket result is not kOk.
        EXPECT_EQ(check.UpdateRequired(), c.expected != SocketVersionCheck::kOk) << c.name;
        EXPECT_FALSE(check.writerFirmwareOld) << c.name;
    }
}

TEST(VersionChecks, OldWriterFirmwareIsOnlyAWarning) {
    auto session = EmptySession();
    std::memset(session->SocketVersions, 0xFF, sizeof session->SocketVersions);
    // Only socket index 2 is fitted, at version 2.3, so the socket check passes and any warning
    // comes from the writer firmware.
    SetSocketVersion(*session, 2, 2, 3);
    session->StartInfoValue = 0x0101;
    const GangVersionCheck check = CheckGangVersions(*session);
    EXPECT_TRUE(check.writerFirmwareOld);
    EXPECT_FALSE(check.UpdateRequired());

    // The single-writer threshold sits between 0x0202 (old) and 0x0203, a higher value than the
    // gang threshold checked above.
    const std::pair<uint16_t, bool> single[] = {{0x0202, true}, {0x0203, false}, {0x0300, false}};
    for (const auto& [version, old] : single) {
        session->StartInfoValue = version;
        EXPECT_EQ(SingleWriterFirmwareOld(*session), old) << std::hex << version;
    }
}

TEST(VersionChecks, TheTemplateFirmwareGoesFirstOnlyForLargeImagesAndOldUnits) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint8_t, uint8_t>> sockets;
        uint32_t size;
        bool needed;
    };
    // The template firmware is needed only when the size exceeds 0xE000 and some fitted socket is
    // below 2.4. A 0xEE.0xEE socket does not count as old, and with no socket it is never needed.
    const Case cases[] = {
        {"old unit, large image", {{2, 3}}, 0xE001, true},
        {"old unit, small image", {{2, 3}}, 0xE000, false},
        {"current units", {{2, 4}, {2, 4}}, 0x10000, false},
        {"one old among current", {{2, 4}, {2, 2}}, 0x10000, true},
        {"faulty unit only", {{0xEE, 0xEE}}, 0x10000, false},
        {"no unit", {}, 0x10000, false},
    };
    for (const Case& c : cases) {
        auto session = EmptySession();
        std::memset(session->SocketVersions, 0xFF, sizeof session->SocketVersions);
        for (size_t i = 0; i < c.sockets.size(); ++i)
            SetSocketVersion(*session, unsigned(i), c.sockets[i].first, c.sockets[i].second);
        EXPECT_EQ(NeedsTemplateFirmware(*session, 8, c.size), c.needed) << c.name;
    }
}

TEST(ReadBack, EachGangSocketGetsItsNumberedFileAndTheRangeComesFromTheSetting) {
    // With the gang flag set, the socket number goes before the extension, or at the end if there
    // is none. With the flag clear, the path is returned unchanged.
    EXPECT_EQ(ReadBackPath("dir/out.s", 2, true), "dir/out2.s");
    EXPECT_EQ(ReadBackPath("out.s", 5, true), "out5.s");
    EXPECT_EQ(ReadBackPath("out", 8, true), "out8");
    EXPECT_EQ(ReadBackPath("dir/out.s", 1, false), "dir/out.s");

    auto session = EmptySession();
    EXPECT_FALSE(ReadOffered(*session));
    session->SettingImage[86] = 1;
    // Writing 1 to this byte of the setting image turns the read offer on.
    EXPECT_TRUE(ReadOffered(*session));
    PutLe32(session->SettingImage, set::kRangeEnd, 0x3FFF);
    // The length is end - start + 1: with start 0 and end 0x3FFF, that gives 0x4000.
    EXPECT_EQ(ReadRangeOf(*session).length, 0x4000u);
    EXPECT_TRUE(ReadRangeOf(*session).Fits());
    PutLe32(session->SettingImage, set::kRangeEnd, 0xFFFFFFFF);  // 4 GiB: beyond the buffer
    // Here 0xFFFFFFFF - 0 + 1 = 0x100000000, so the length must be held wider than 32 bits to
    // avoid wrapping to 0.
    EXPECT_EQ(ReadRangeOf(*session).length, 0x100000000u);
    EXPECT_FALSE(ReadRangeOf(*session).Fits());
    PutLe32(session->SettingImage, set::kRangeEnd, 0x3FFF);
    PutLe32(session->SettingImage, set::kRangeStart, 0x4000);  // starts past its end
    EXPECT_FALSE(ReadRangeOf(*session).Fits());
}

TEST(LogHistory, ShowsAtMost31RowsNumberedFromTheNgCountDown) {
    auto session = EmptySession();
    EXPECT_TRUE(LogHistoryOf(*session).Empty());
    // Each code is 40 + i, so the rows show the entries are taken in order from index 0 up to 30.
    for (uint16_t i = 0; i < 31; ++i) session->LogInfo[i] = uint16_t(40 + i);
    session->LogCounters[0] = 7;
    // LogCounters[0] is the OK count and LogCounters[1] is the NG count.
    session->LogCounters[1] = 40;
    session->SettingImage[set::kButtonOperation] = 2;
    LogHistory log = LogHistoryOf(*session);
    EXPECT_EQ(log.operation, "Verify");
    EXPECT_EQ(log.okCount, 7u);
    ASSERT_EQ(log.rows.size(), 31u);
    // There are min(NG count, 31) rows, numbered down from the NG count. With 40, the rows run
    // from 40 down to 40 - 30 = 10.
    EXPECT_EQ(log.rows.front().number, 40u);
    EXPECT_EQ(log.rows.front().code, 40);
    EXPECT_EQ(log.rows.back().number, 10u);
    EXPECT_EQ(log.rows.back().code, 70);

    session->LogCounters[1] = 2;
    // An NG count below 31 limits the rows to that count.
    EXPECT_EQ(LogHistoryOf(*session).rows.size(), 2u);
    // Negative counts read as 0; an unknown operation has no name.
    session->LogCounters[0] = uint32_t(-5);
    session->LogCounters[1] = uint32_t(-1);
    session->SettingImage[set::kButtonOperation] = 9;
    log = LogHistoryOf(*session);
    EXPECT_TRUE(log.Empty());
    EXPECT_TRUE(log.rows.empty());
    EXPECT_EQ(log.operation, "");
}

}  // namespace
}  // namespace qel::commands
