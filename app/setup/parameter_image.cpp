/*
 * Decodes the fixed-offset header, interface records and device records of a parameter image into
 * the structs declared with these offsets. Each reader first asks ImageReader::holds whether the
 * whole region it needs lies in the span, then dereferences the reader's optionals freely. A
 * region that does not fit yields nullopt. UsableDeviceIndices and SelectDevice build on
 * ReadDeviceRecord, and DefaultMultiplierCode works on a header already read.
 */
#include "setup/parameter_image.h"

#include <algorithm>

#include "setup/image_bytes.h"

namespace qel::setup::prm {
namespace {

// Reinterprets the little-endian word as signed, so a stored value of 0x80000000 or more comes out
// negative.
int32_t AsInt32(uint32_t v) {
    return static_cast<int32_t>(v);
}

}  // namespace

std::optional<ParameterHeader> ReadParameterHeader(std::span<const uint8_t> image) {
    ImageReader in(image);
    // The header ends where the interface table starts, at byte 128, so an image shorter than that
    // has no header at all.
    if (!in.holds(0, kInterfaceTable)) return std::nullopt;
    // Every offset below lies inside the checked 128 bytes.
    ParameterHeader h;
    // The version byte is read as signed, so 0xFF becomes -1.
    h.version = static_cast<int8_t>(*in.u8(kVersion));
    h.crc = *in.le32(kCrc);
    h.fileNumber = *in.le32(kFileNumber);
    h.fileName = *in.text(kFileName, kFileNameSize);
    h.family = *in.u8(kFamily);
    h.subKind = *in.u8(kSubKind);
    h.readProtection = *in.u8(kReadProtection);
    for (size_t i = 0; i < kMultiplierCodeCount; ++i) {
        h.multiplierCodes[i] = *in.u8(kMultiplierCodes + i);
    }
    h.maxOperatingClockHz = AsInt32(*in.le32(kMaxOperatingClock));
    h.maxOscillatorHz = AsInt32(*in.le32(kMaxOscillator));
    h.minOscillatorHz = AsInt32(*in.le32(kMinOscillator));
    h.defaultCommandOptions = *in.u8(kDefaultCommandOptions);
    h.defaultSecurity = *in.u8(kDefaultSecurity);
    h.settingByte = *in.u8(kSettingByte);
    h.maxSerialClockHz = AsInt32(*in.le32(kMaxSerialClock));
    h.minSerialClockHz = AsInt32(*in.le32(kMinSerialClock));
    h.maxBaud = AsInt32(*in.le32(kMaxBaud));
    h.minBaud = AsInt32(*in.le32(kMinBaud));
    h.defaultOscillatorHz = AsInt32(*in.le32(kDefaultOscillator));
    h.defaultSerialClockHz = AsInt32(*in.le32(kDefaultSerialClock));
    h.defaultBaud = AsInt32(*in.le32(kDefaultBaud));
    h.interfaceIndex = *in.u8(kInterfaceIndex);
    return h;
}

std::optional<InterfaceRecord> ReadInterfaceRecord(std::span<const uint8_t> image, size_t index) {
    if (index >= kInterfaceRecordCount) return std::nullopt;
    ImageReader in(image);
    // Record i starts 32 bytes per step after byte 128: index 3 covers bytes 224..255.
    const size_t at = kInterfaceTable + index * kInterfaceRecordSize;
    if (!in.holds(at, kInterfaceRecordSize)) return std::nullopt;
    InterfaceRecord r;
    r.code = *in.u8(at);
    // Byte 3 of the record is not read; the oscillator word starts at byte 4 and the name fills
    // bytes 8..31.
    r.kind = *in.u8(at + 1);
    r.flags = *in.u8(at + 2);
    r.fixedOscillatorHz = AsInt32(*in.le32(at + 4));
    r.name = *in.text(at + 8, kInterfaceRecordSize - 8);
    return r;
}

std::optional<DeviceRecord> ReadDeviceRecord(std::span<const uint8_t> image, size_t index) {
    if (index >= kDeviceRecordCount) return std::nullopt;
    ImageReader in(image);
    // Index 31, the last, covers bytes 2864..2943 and ends just before the block table at 2944.
    const size_t at = kDeviceTable + index * kDeviceRecordSize;
    if (!in.holds(at, kDeviceRecordSize)) return std::nullopt;
    DeviceRecord r;
    auto identification = *in.bytes(at, r.identification.size());
    std::copy(identification.begin(), identification.end(), r.identification.begin());
    r.firstBlockIndex = static_cast<int16_t>(*in.le16(at + 30));
    r.addressLimit = *in.le32(at + 32);
    r.blockCount = static_cast<int16_t>(*in.le16(at + 36));
    r.parameterSetNumber = *in.u8(at + 38);
    // The name takes the 25 bytes 39..63 and the carried values take the last 16, bytes 64..79.
    r.name = *in.text(at + 39, 64 - 39);
    auto carried = *in.bytes(at + 64, r.carried.size());
    std::copy(carried.begin(), carried.end(), r.carried.begin());
    return r;
}

std::vector<uint8_t> UsableDeviceIndices(std::span<const uint8_t> image) {
    std::vector<uint8_t> usable;
    for (size_t i = 0; i < kDeviceRecordCount; ++i) {
        auto record = ReadDeviceRecord(image, i);
        // Records lie at ascending offsets, so once one runs past the image every later one does
        // too.
        if (!record) break;  // the image ends inside the table
        if (record->blockCount != 0) usable.push_back(static_cast<uint8_t>(i));
    }
    return usable;
}

uint8_t DefaultMultiplierCode(const ParameterHeader& header) {
    const auto& codes = header.multiplierCodes;
    // Only an all-zero code list falls back to 0x10; otherwise code 0 is returned as stored.
    bool any = std::any_of(codes.begin(), codes.end(), [](uint8_t c) { return c != 0; });
    return any ? codes[0] : uint8_t{0x10};
}

}  // namespace qel::setup::prm
