/*
 * Extracts, for one device index, every piece of a parameter image that a setting build copies:
 * header and family bytes, the interface record the header names, the device record, its slice of
 * the block table, its parameter set and up to three optional data blocks. SelectDevice runs the
 * checks in that order and returns the first fault. Each helper validates the offsets an earlier
 * step read from the image before copying anything.
 */
#include "setup/parameter_selection.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "setup/image_bytes.h"
#include "setup/setting_layout.h"

namespace qel::setup {
namespace {

std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

std::string Dec(int64_t value) {
    return std::to_string(value);
}

template <size_t N>
void CopyInto(std::array<uint8_t, N>& out, std::span<const uint8_t> bytes) {
    // Copies exactly N bytes, so the span passed must hold at least N; each caller gets it from a
    // reader asked for that size.
    std::copy_n(bytes.begin(), N, out.begin());
}

// Copies a data block when its offset is not the "none" mark; a fault when it does not fit.
template <size_t N>
std::optional<SetupFault> ReadDataBlock(const ImageReader& in, char name, uint32_t offset,
                                        uint32_t none, std::optional<std::array<uint8_t, N>>& out) {
    if (offset == none) return std::nullopt;
    auto bytes = in.bytes(offset, N);
    if (!bytes) {
        return Fault(SetupText::kExtraBlockOutsideImage,
                     {std::string(1, name), Dec(N), Hex(offset)});
    }
    // A present block is copied whole; one marked absent stays nullopt, and WriteDataBlocks then
    // leaves its area of the setting image as it was.
    out.emplace();
    CopyInto(*out, *bytes);
    return std::nullopt;
}

std::optional<SetupFault> CheckFamily(uint8_t family) {
    if (family == prm::kFamily1 || family == prm::kFamily2 || family == prm::kFamily3) {
        return std::nullopt;
    }
    return Fault(SetupText::kFamilyUnsupported, {Dec(family)});
}

std::optional<SetupFault> ReadBlocks(const ImageReader& in, uint8_t deviceIndex,
                                     const prm::DeviceRecord& device,
                                     std::vector<uint32_t>& blockEnds) {
    const int first = device.firstBlockIndex;
    const int count = device.blockCount;
    // The count must also fit the setting image's block area, where each end address takes four
    // bytes.
    if (count < 1 || count > int(set::kBlockAreaEntries)) {
        return Fault(SetupText::kBlockCountOutOfRange, {Dec(deviceIndex), Dec(count)});
    }
    // Counts are int here, so first + count cannot wrap: first 1020 with count 5 reaches 1025 and
    // is refused, the fault naming indexes 1020..1024.
    if (first < 0 || first + count > int(prm::kBlockTableEntries)) {
        return Fault(SetupText::kBlockTableOutOfRange,
                     {Dec(deviceIndex), Dec(first), Dec(first + count - 1)});
    }
    // Cleared so that a reused vector holds only this device's ends.
    blockEnds.clear();
    for (int i = 0; i < count; ++i) {
        // Inside the table, which lies inside any image long enough to hold the device table.
        auto end = in.le32(prm::kBlockTable + 4 * size_t(first + i));
        if (!end) {
            return Fault(SetupText::kImageTooShort, {Dec(int64_t(in.size()))});
        }
        blockEnds.push_back(*end);
    }
    return std::nullopt;
}

std::optional<SetupFault> ReadParameterSet(
    const ImageReader& in, uint8_t deviceIndex, uint8_t number,
    std::array<uint32_t, prm::kParameterSetEntries>& entries) {
    if (number == 0) return Fault(SetupText::kParameterSetMissing, {Dec(deviceIndex)});
    // Set n starts at 7040 + (n - 1) * 400. Set 23 ends at byte 16240, while set 24 would end at
    // 16640, past a 16384-byte image, and is refused.
    const size_t at = prm::kParameterSetTable + size_t(number - 1) * prm::kParameterSetSize;
    if (!in.holds(at, prm::kParameterSetSize)) {
        return Fault(SetupText::kParameterSetOutsideImage, {Dec(deviceIndex), Dec(number)});
    }
    // The holds check above covers all 100 words, so each read is dereferenced directly.
    for (size_t i = 0; i < entries.size(); ++i) entries[i] = *in.le32(at + 4 * i);
    return std::nullopt;
}

}  // namespace

SelectionResult SelectDevice(std::span<const uint8_t> parameterImage, uint8_t deviceIndex) {
    // The length check also guarantees the first 128 bytes that ReadParameterHeader needs, so its
    // result is dereferenced below.
    if (parameterImage.size() < kImageSize) {
        return Fault(SetupText::kImageTooShort, {Dec(int64_t(parameterImage.size()))});
    }
    // Offsets are judged against the 16384-byte image, whatever the buffer around it holds.
    ImageReader in(parameterImage.first(kImageSize));
    ParameterSelection s;

    auto header = *prm::ReadParameterHeader(parameterImage);
    if (auto fault = CheckFamily(header.family)) return *fault;
    // The 46 header bytes are copied raw, stored CRC included, rather than rebuilt from the
    // decoded header.
    CopyInto(s.header, *in.bytes(set::kParameterHeader, s.header.size()));
    CopyInto(s.familyBlock, *in.bytes(prm::kFamilyBlock, s.familyBlock.size()));
    s.family = header.family;
    s.subKind = header.subKind;
    s.settingByte = header.settingByte;

    s.interfaceIndex = header.interfaceIndex;
    auto interface = prm::ReadInterfaceRecord(parameterImage, s.interfaceIndex);
    // A header index of 8 or more yields nullopt here and is refused.
    if (!interface) return Fault(SetupText::kInterfaceIndexOutOfRange, {Dec(s.interfaceIndex)});
    s.interface = *interface;

    s.deviceIndex = deviceIndex;
    auto device = prm::ReadDeviceRecord(parameterImage, deviceIndex);
    if (!device) return Fault(SetupText::kDeviceIndexOutOfRange, {Dec(deviceIndex)});
    if (device->blockCount == 0) return Fault(SetupText::kDeviceRecordUnused, {Dec(deviceIndex)});
    s.device = *device;

    if (auto fault = ReadBlocks(in, deviceIndex, s.device, s.blockEnds)) return *fault;
    if (auto fault =
            ReadParameterSet(in, deviceIndex, s.device.parameterSetNumber, s.parameterSet)) {
        return *fault;
    }
    const auto& set = s.parameterSet;
    // Entries 50 and 51 mark an absent block with 0x0000FFFF, entry 52 with 0xFFFFFFFF. Any other
    // value is an image offset that must hold the whole block.
    if (auto fault = ReadDataBlock(in, 'A', set[kDataBlockAEntry], kNoDataBlock16, s.dataBlockA)) {
        return *fault;
    }
    if (auto fault = ReadDataBlock(in, 'B', set[kDataBlockBEntry], kNoDataBlock16, s.dataBlockB)) {
        return *fault;
    }
    if (auto fault = ReadDataBlock(in, 'C', set[kDataBlockCEntry], kNoDataBlock32, s.dataBlockC)) {
        return *fault;
    }
    return s;
}

}  // namespace qel::setup
