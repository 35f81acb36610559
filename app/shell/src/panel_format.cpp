/*
 * Turns the raw bytes of the session's setting image, parameter image and stored-image fields into
 * the display strings of the set-up and HEX File panel groups. PanelFrom reads fixed offsets from
 * the setting image through small helpers for little-endian numbers, space-padded text fields, the
 * oscillator line and the interface table, and looks the device name up in the parameter image.
 * Every field it cannot fill keeps its default value.
 */
#include "panel_format.h"

#include <setup/parameter_image.h>
#include <setup/setting_layout.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace qelshell {
namespace {

namespace set = qel::setup::set;

// Little-endian: the bytes 01 02 03 04 at offset give 0x04030201; the caller must leave four bytes
// after offset.
uint32_t Le32(std::span<const uint8_t> image, size_t offset) {
    return uint32_t(image[offset]) | uint32_t(image[offset + 1]) << 8 |
           uint32_t(image[offset + 2]) << 16 | uint32_t(image[offset + 3]) << 24;
}

// Stops at the first NUL within size, then strips trailing spaces and NULs.
std::string Field(const void* data, size_t size) {
    const char* text = static_cast<const char*>(data);
    std::string out(text, strnlen(text, size));
    while (!out.empty() && (out.back() == ' ' || out.back() == '\0')) out.pop_back();
    return out;
}

std::string OscillatorText(std::span<const uint8_t> image) {
    // Family 3 with sub-kind 1 shows only "Internal", without frequency or multiplier.
    if (image[set::kFamily] == 3 && image[set::kSubKind] == 1) return "Internal";
    std::string text = WithThousands(Le32(image, set::kOscillator));
    const uint8_t code = image[set::kMultiplierCode];
    char multiplier[24];
    // The high nibble is the integer part and the low one the tenth: code 0x25 gives " * 2.5 ",
    // while code 0 gives " * 1.0".
    if (code != 0) {
        std::snprintf(multiplier, sizeof multiplier, " * %0d.%0d ", code >> 4, code & 0x0F);
    } else {
        std::snprintf(multiplier, sizeof multiplier, " * 1.0");
    }
    text += multiplier;
    if (image[set::kClockSource] == 0) text += "  On Target";
    return text;
}

struct InterfaceRow {
    uint8_t kind;
    const char* method;
    size_t valueOffset;
    const char* unit;
};

// Kinds are unique, so at most one row matches; kinds 3 and 4 both show UART in bps.
constexpr InterfaceRow kInterfaces[] = {
    {1, "SIO", set::kSerialClock, " Hz"}, {2, "SIO+H/S", set::kSerialClock, " Hz"},
    {3, "UART", set::kBaudRate, " bps"},  {4, "UART", set::kBaudRate, " bps"},
    {5, "SIO", set::kSerialClock, " Hz"},
};

std::string DeviceName(const SessionBlock& session, std::span<const uint8_t> image) {
    // The length is capped at the image area, so the span never runs past the parameter image
    // buffer; a device index with no record yields an empty name.
    const size_t length = std::min<size_t>(session.Parameters.ImageLength, QelPRM_IMAGE_AREA);
    auto record = qel::setup::prm::ReadDeviceRecord(
        std::span<const uint8_t>(session.Parameters.Image, length), image[set::kDeviceIndex]);
    return record ? record->name : std::string();
}

struct VoltageRow {
    uint8_t code;
    const char* text;
};

// Codes not listed give an empty text.
constexpr VoltageRow kVoltages[] = {{0x50, "5V"}, {0x33, "3.3V"}, {0x00, "ﾀｰｹﾞｯﾄ電圧"}};

}  // namespace

std::string SupplyVoltageText(uint8_t code) {
    for (const VoltageRow& row : kVoltages) {
        if (row.code == code) return row.text;
    }
    return {};
}

std::string WithThousands(uint32_t value) {
    std::string digits = std::to_string(value);
    // For 1234567 it inserts at 4 then at 1, giving "1,234,567"; values up to 999 start at 0 or
    // below and get no comma.
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), ",");
    return digits;
}

std::string StampText(std::span<const char, 14> stamp, Language language) {
    if (std::all_of(stamp.begin(), stamp.end(), [](char c) { return c == 0 || c == ' '; })) {
        return {};
    }
    if (!std::all_of(stamp.begin(), stamp.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        return {};
    }
    // Characters 0-3 are the year, 4-5 the month, 6-7 the day and 8-13 hours, minutes and seconds.
    const std::string s(stamp.data(), stamp.size());
    const std::string year = s.substr(0, 4), month = s.substr(4, 2), day = s.substr(6, 2);
    const std::string time = s.substr(8, 2) + ":" + s.substr(10, 2) + ":" + s.substr(12, 2);
    if (language == Language::Japanese) return year + "/" + month + "/" + day + " " + time;
    return day + "/" + month + "/" + year + " " + time;
}

PanelTexts PanelFrom(const SessionBlock& session, Language language, bool gang) {
    PanelTexts texts;
    // The gang writer shows its default slot number even without a default setting; the single
    // writer's row stays empty then.
    if (gang) texts.setNumber = std::to_string(session.DefaultSetNumber);
    if (!gang && session.DefaultSetPresent) {
        texts.setNumber = SupplyVoltageText(session.SettingImage[set::kSupplyVoltage]);
    }
    if (session.DefaultSetPresent) {
        std::span<const uint8_t> image(session.SettingImage);
        texts.settingFile = Field(&image[set::kSettingFileName], set::kSettingFileNameSize);
        texts.parameterFile =
            Field(&image[qel::setup::prm::kFileName], qel::setup::prm::kFileNameSize);
        texts.device = DeviceName(session, image);
        texts.oscillator = OscillatorText(image);
        const uint8_t kind = image[set::kInterfaceKind];
        for (const InterfaceRow& row : kInterfaces) {
            if (row.kind != kind) continue;
            texts.method = row.method;
            // Unlike method, speed is formatted from the offset named by the matching row: the
            // serial clock in Hz or the baud rate in bps.
            texts.speed = WithThousands(Le32(image, row.valueOffset)) + row.unit;
        }
        if (image[set::kOperationMode] != 0) {
            char mode[32];
            // Non-zero operation mode shows the block range ending at the setting's range end, for
            // example 0x3FFFF as "Block 00000 - 3FFFF".
            std::snprintf(mode, sizeof mode, "Block 00000 - %05X", Le32(image, set::kRangeEnd));
            texts.mode = mode;
        } else {
            texts.mode = "Chip";
        }
    }
    texts.hexName = Field(session.StoredImageName, sizeof session.StoredImageName);
    // A zero CRC leaves the CRC text empty.
    if (session.ImageCrc != 0) {
        char crc[12];
        std::snprintf(crc, sizeof crc, "%08X", session.ImageCrc);
        texts.hexCrc = crc;
    }
    texts.hexStamp = StampText(std::span<const char, 14>(session.ImageTimestamp), language);
    return texts;
}

}  // namespace qelshell
