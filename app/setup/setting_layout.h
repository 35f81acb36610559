// Layout of the setting image (the content of a .set file and of the session's current setting).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qel::setup::set {

inline constexpr size_t kMarker = 0;
inline constexpr uint8_t kCurrentLayout = 2;
inline constexpr uint8_t kEarlierLayout = 1;  // byte 201 holds a list position, not an index

// Parameter image bytes 2..47 go to the same offsets here: 2 + 46 = 48, which is exactly where the
// name field starts.
inline constexpr size_t kParameterHeader = 2;  // parameter image bytes 2..47
inline constexpr size_t kParameterHeaderSize = 46;
// The name occupies bytes 48..79, the same 32 bytes that CheckSettingFileName allows. The family
// block follows directly at 80.
inline constexpr size_t kSettingFileName = 48;
inline constexpr size_t kSettingFileNameSize = 32;
// The block spans 80..95 and ends where kMultiplierCode begins (80 + 16 = 96), so kFamily through
// kReadProtectionCapability lie inside the copied bytes.
inline constexpr size_t kFamilyBlock = 80;  // parameter image bytes 48..63
inline constexpr size_t kFamilyBlockSize = 16;
inline constexpr size_t kFamily = 80;
inline constexpr size_t kSignatureKind = 82;  // how much of the signature is compared
inline constexpr size_t kSubKind = 85;
inline constexpr size_t kReadProtectionCapability = 86;  // non-zero: the device can be read back
inline constexpr size_t kMultiplierCode = 96;
inline constexpr size_t kSupplyVoltage = 97;  // single writer
inline constexpr size_t kClockSource = 98;
inline constexpr size_t kCommandOptions = 99;
inline constexpr size_t kSecurity = 100;
// Bytes 101..103 hold the address low byte first, so an address of 0x012345 is stored as 45 23 01.
// The next field starts at 104.
inline constexpr size_t kResetVector = 101;      // three bytes, low byte first
inline constexpr size_t kLogRecording = 104;     // single writer
inline constexpr size_t kButtonOperation = 105;  // single writer
inline constexpr size_t kBootBlockEnd = 106;
inline constexpr size_t kProtectionAddressDisplay = 107;
inline constexpr size_t kParameterSettingByte = 108;
inline constexpr size_t kOscillator = 112;
inline constexpr size_t kSerialClock = 116;
inline constexpr size_t kBaudRate = 120;
inline constexpr size_t kExtensionTime = 124;      // microseconds x 1000
inline constexpr size_t kExtensionWaitTime = 132;  // microseconds x 1000
// Each block number takes two bytes: 140..141 and 142..143. The interface bytes start at 144.
inline constexpr size_t kFsBlockStart = 140;
inline constexpr size_t kFsBlockEnd = 142;
inline constexpr size_t kInterfaceCode = 144;
inline constexpr size_t kInterfaceKind = 145;
inline constexpr size_t kInterfaceIndex = 146;
inline constexpr size_t kInterfaceFlags = 147;
// 160 + 32 = 192, so the identification ends exactly where kAddressLimit begins.
inline constexpr size_t kDeviceIdentification = 160;
inline constexpr size_t kDeviceIdentificationSize = 32;
inline constexpr size_t kAddressLimit = 192;
inline constexpr size_t kStartBlock = 196;
inline constexpr size_t kEndBlock = 198;
inline constexpr size_t kOperationMode = 200;
inline constexpr size_t kDeviceIndex = 201;
inline constexpr size_t kBlockAddressDisplay = 202;
inline constexpr size_t kDeviceIndexAgain = 203;
inline constexpr size_t kRangeStart = 208;
inline constexpr size_t kRangeEnd = 212;
// 224 + 16 = 240, so the carried bytes end where the block area begins.
inline constexpr size_t kDeviceCarried = 224;
inline constexpr size_t kDeviceCarriedSize = 16;
inline constexpr size_t kBlockArea = 240;
inline constexpr size_t kBlockAreaSize = 4096;
// Each of the 1024 entries is four bytes wide, covering 240..4335.
inline constexpr size_t kBlockAreaEntries = kBlockAreaSize / 4;  // 1024
inline constexpr size_t kPmtTable = 4336;
// The table holds 99 four-byte slots plus four more bytes: 4336 + 396 + 4 = 4736, which is where
// extra block A begins.
inline constexpr size_t kPmtSlots = 99;
inline constexpr size_t kExtraBlockA = 4736;
inline constexpr size_t kExtraBlockASize = 120;
inline constexpr size_t kExtraBlockB = 4856;
inline constexpr size_t kExtraBlockBSize = 360;
inline constexpr size_t kExtraBlockC = 5216;
inline constexpr size_t kExtraBlockCSize = 32;

// These asserts chain the areas from the block area through extra block C. Changing any size or
// offset without moving its neighbour stops the build instead of letting areas overlap.
static_assert(kBlockArea + kBlockAreaSize == kPmtTable);
static_assert(kPmtTable + 4 * kPmtSlots + 4 == kExtraBlockA);
static_assert(kExtraBlockA + kExtraBlockASize == kExtraBlockB);
static_assert(kExtraBlockB + kExtraBlockBSize == kExtraBlockC);

}  // namespace qel::setup::set
