/*
 * Builds the texts of the setup panel and the stored-image view from a SessionBlock. The sources
 * are the default setting image, the parameter record and the writer's version fields.
 * SetupPanelOf fills the setting number first and the remaining fields only when a default setting
 * is present. The device name is found through DeviceIndex, which depends on the setting's layout
 * marker. The method and speed come from kInterfaces, and the oscillator and range come from
 * little-endian setting fields read through ImageReader.
 */
#include "setup_panel.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <vector>

#include "session_facts.h"
#include "setup/image_bytes.h"
#include "setup/parameter_image.h"
#include "setup/setting_layout.h"

namespace qel::commands {
namespace {

namespace set = qel::setup::set;
namespace prm = qel::setup::prm;

// Maps the setting's interface-kind byte to the method shown and to the field that gives the
// speed. A kind not listed leaves both method and speed empty.
struct InterfaceRow {
    uint8_t kind;
    const char* method;
    bool uart;  // speed from the baud rate in bps, else from the serial clock in Hz
};
constexpr InterfaceRow kInterfaces[] = {
    {1, "SIO", false}, {2, "SIO+H/S", false}, {3, "UART", true},
    {4, "UART", true}, {5, "SIO", false},
};

// For this family and sub-kind pair in the parameter image, Oscillator shows "Internal" instead of
// a frequency.
constexpr uint8_t kInternalFamily = 3;
constexpr uint8_t kInternalSubKind = 1;

std::span<const uint8_t> SettingImage(const SessionBlock& session) {
    return std::span<const uint8_t>(session.SettingImage, sizeof session.SettingImage);
}

// The parameter image as far as the record says it reaches.
std::span<const uint8_t> ParameterImage(const SessionBlock& session) {
    const ParameterRecord& record = session.Parameters;
    // The length is clamped so that an ImageLength beyond the array never widens the span.
    const size_t length = std::min<size_t>(record.ImageLength, sizeof record.Image);
    return std::span<const uint8_t>(record.Image, length);
}

uint32_t SettingLe32(const SessionBlock& session, size_t offset) {
    // When the reader yields no value, 0 is used.
    return qel::setup::ImageReader(SettingImage(session)).le32(offset).value_or(0);
}

// The device record index the setting names; a setting of the earlier layout names the
// position among the usable records instead.
std::optional<size_t> DeviceIndex(const SessionBlock& session) {
    const uint8_t named = session.SettingImage[set::kDeviceIndex];
    // Any marker other than the earlier layout uses the byte directly.
    if (session.SettingImage[set::kMarker] != set::kEarlierLayout) return named;
    const std::vector<uint8_t> usable = prm::UsableDeviceIndices(ParameterImage(session));
    // With 2 usable records, a named position of 3 finds no device.
    if (named >= usable.size()) return std::nullopt;
    return usable[named];
}

std::string TargetDevice(const SessionBlock& session) {
    const auto index = DeviceIndex(session);
    // A missing index or an unreadable record leaves the device name empty.
    if (!index) return {};
    const auto record = prm::ReadDeviceRecord(ParameterImage(session), *index);
    return record ? record->name : std::string();
}

std::string Oscillator(const SessionBlock& session) {
    const qel::setup::ImageReader parameters(ParameterImage(session));
    if (parameters.u8(prm::kFamily) == kInternalFamily &&
        parameters.u8(prm::kSubKind) == kInternalSubKind)
        return "Internal";
    std::string text = WithThousandsCommas(SettingLe32(session, set::kOscillator));
    // The high nibble is the integer part and the low nibble the tenth, so 0x25 gives " * 2.5 ".
    // Code 0 gives " * 1.0".
    const uint8_t code = session.SettingImage[set::kMultiplierCode];
    char multiplier[32];
    if (code != 0)
        std::snprintf(multiplier, sizeof multiplier, " * %d.%d ", code >> 4, code & 0x0F);
    else
        std::snprintf(multiplier, sizeof multiplier, " * 1.0");
    text += multiplier;
    // Clock source 0 appends "  On Target".
    if (session.SettingImage[set::kClockSource] == 0) text += "  On Target";
    return text;
}

std::string OperationMode(const SessionBlock& session) {
    if (session.SettingImage[set::kOperationMode] == 0) return "Chip";
    char text[48];
    // Non-zero modes show the range from 0 to kRangeEnd in five uppercase hex digits, so 0x3FFFF
    // reads "Block 00000 - 3FFFF".
    std::snprintf(text, sizeof text, "Block 00000 - %05X", SettingLe32(session, set::kRangeEnd));
    return text;
}

}  // namespace

std::string WithThousandsCommas(uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that has a multiple of three digits after it: "1234567"
        // becomes "1,234,567".
        if (i != 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

SetupPanel SetupPanelOf(const SessionBlock& session) {
    SetupPanel panel;
    panel.settingNumber = std::to_string(session.DefaultSetNumber);
    // Without a default setting, only the setting number is filled and every other field keeps its
    // default.
    if (!session.DefaultSetPresent) return panel;
    const char* image = reinterpret_cast<const char*>(session.SettingImage);
    panel.settingFile = FieldText(image + set::kSettingFileName, set::kSettingFileNameSize);
    // The setting image holds the parameter header starting at the CRC field, so the name lies at
    // its distance from the CRC.
    panel.parameterFile =
        FieldText(image + set::kParameterHeader + (prm::kFileName - prm::kCrc), prm::kFileNameSize);
    panel.targetDevice = TargetDevice(session);
    // The loop does not stop at a match. The listed kinds differ, so at most one row sets the
    // method and speed.
    for (const InterfaceRow& row : kInterfaces) {
        if (row.kind != session.SettingImage[set::kInterfaceKind]) continue;
        panel.method = row.method;
        panel.speed = row.uart
                          ? WithThousandsCommas(SettingLe32(session, set::kBaudRate)) + " bps"
                          : WithThousandsCommas(SettingLe32(session, set::kSerialClock)) + " Hz";
    }
    panel.oscillator = Oscillator(session);
    panel.operationMode = OperationMode(session);
    return panel;
}

StoredImageView StoredImageViewOf(const SessionBlock& session, bool japanese) {
    StoredImageView view;
    view.name = FieldText(session.StoredImageName, sizeof session.StoredImageName);
    // A CRC of 0 leaves the text empty; any other value is shown as 8 uppercase hex digits.
    if (session.ImageCrc != 0) {
        char crc[16];
        std::snprintf(crc, sizeof crc, "%08X", session.ImageCrc);
        view.crc = crc;
    }
    const std::string stamp = FieldText(session.ImageTimestamp, sizeof session.ImageTimestamp);
    // Fourteen digits: year 4, then month, day, hour, minute, second 2 each. Anything else
    // came damaged from the writer and would read as a wrong date.
    const bool digits =
        std::all_of(stamp.begin(), stamp.end(), [](char c) { return c >= '0' && c <= '9'; });
    // The full field length means no NUL ended the text early. YYYYMMDDhhmmss becomes "YYYY/MM/DD
    // hh:mm:ss" for Japanese and "DD/MM/YYYY hh:mm:ss" otherwise.
    if (stamp.size() == sizeof session.ImageTimestamp && digits) {
        const std::string year = stamp.substr(0, 4), month = stamp.substr(4, 2),
                          day = stamp.substr(6, 2),
                          time = stamp.substr(8, 2) + ":" + stamp.substr(10, 2) + ":" +
                                 stamp.substr(12, 2);
        view.timestamp = japanese ? year + "/" + month + "/" + day + " " + time
                                  : day + "/" + month + "/" + year + " " + time;
    }
    return view;
}

std::string WriterVersionLabel(const SessionBlock& session) {
    char text[40];
    // The major number is printed in decimal, the minor byte as two hex digits and the build as
    // four decimal digits. 0x0210 with build 37 reads "V2.10(Build0037)".
    std::snprintf(text, sizeof text, "V%d.%02x(Build%04d)", session.StartInfoValue >> 8,
                  session.StartInfoValue & 0xFF, int(session.BuildNumber));
    return text;
}

}  // namespace qel::commands
