/*
 * Turns a SampleSpec into the byte image of a parameter file. Writes go into a zeroed buffer of
 * kImageSize bytes in a fixed order: header, interface table, device records with their
 * block-table entries, parameter sets, then raw data blocks. Because data blocks come last, they
 * overwrite any field they overlap. Every write goes through ImageBuilder, which throws instead of
 * writing outside the image or cutting a text short. The CRC-32 is computed last, over the
 * finished bytes from kCrcStart to the end.
 */
#include "make-samples/parameter_image_writer.h"

#include <algorithm>
#include <boost/crc.hpp>
#include <stdexcept>

#include "setup/image_bytes.h"
#include "setup/parameter_image.h"

namespace samples {
namespace prm = qel::setup::prm;

namespace {

constexpr int8_t kVersion = 6;

// A writer for an image this tool owns: a field that does not fit is a fault in the sample
// table, reported rather than written.
class ImageBuilder {
  public:
    ImageBuilder() : bytes_(qel::setup::kImageSize, 0) {}

    void u8(size_t at, uint8_t v) { Span(at, 1)[0] = v; }
    // Multi-byte fields are stored least significant byte first.
    void le16(size_t at, uint16_t v) {
        auto s = Span(at, 2);
        s[0] = uint8_t(v);
        s[1] = uint8_t(v >> 8);
    }
    void le32(size_t at, uint32_t v) {
        auto s = Span(at, 4);
        for (size_t i = 0; i < 4; ++i) s[i] = uint8_t(v >> (8 * i));
    }
    void text(size_t at, size_t fieldSize, const std::string& t) {
        // The text must be strictly shorter than its field, which leaves at least one zero byte
        // after it in the zeroed image. A 26-character name in a 26-byte field throws.
        if (t.size() >= fieldSize) throw std::length_error("sample text too long: " + t);
        auto s = Span(at, fieldSize);
        std::copy(t.begin(), t.end(), s.begin());
    }
    // Moves the buffer out, which leaves the builder empty, so it is called only once.
    std::vector<uint8_t> take() { return std::move(bytes_); }

  private:
    std::span<uint8_t> Span(size_t at, size_t n) {
        // Testing at against the size first keeps size minus at from wrapping. With a 16384-byte
        // image, at 16383 and n 2, the check sees 2 > 1 and throws.
        if (at > bytes_.size() || n > bytes_.size() - at) {
            throw std::out_of_range("sample field outside the parameter image");
        }
        return std::span(bytes_).subspan(at, n);
    }
    std::vector<uint8_t> bytes_;
};

void WriteHeader(const SampleSpec& s, ImageBuilder& out) {
    out.u8(prm::kVersion, uint8_t(kVersion));
    out.le32(prm::kFileNumber, s.fileNumber);
    out.text(prm::kFileName, prm::kFileNameSize, s.fileName);
    out.u8(prm::kFamily, s.family);
    out.u8(prm::kSubKind, s.subKind);
    out.u8(prm::kReadProtection, s.readProtection);
    // The count of codes comes from the spec, and each one is checked only against the image
    // bounds.
    for (size_t i = 0; i < s.multiplierCodes.size(); ++i) {
        out.u8(prm::kMultiplierCodes + i, s.multiplierCodes[i]);
    }
    out.le32(prm::kMaxOperatingClock, uint32_t(s.maxOperatingClockHz));
    out.le32(prm::kMaxOscillator, uint32_t(s.maxOscillatorHz));
    out.le32(prm::kMinOscillator, uint32_t(s.minOscillatorHz));
    out.u8(prm::kDefaultCommandOptions, s.defaultCommandOptions);
    out.u8(prm::kDefaultSecurity, s.defaultSecurity);
    out.u8(prm::kSettingByte, s.settingByte);
    out.le32(prm::kMaxSerialClock, uint32_t(s.maxSerialClockHz));
    out.le32(prm::kMinSerialClock, uint32_t(s.minSerialClockHz));
    out.le32(prm::kMaxBaud, uint32_t(s.maxBaud));
    out.le32(prm::kMinBaud, uint32_t(s.minBaud));
    out.le32(prm::kDefaultOscillator, uint32_t(s.defaultOscillatorHz));
    out.le32(prm::kDefaultSerialClock, uint32_t(s.defaultSerialClockHz));
    out.le32(prm::kDefaultBaud, uint32_t(s.defaultBaud));
    out.u8(prm::kInterfaceIndex, s.interfaceIndex);
}

void WriteInterfaces(const SampleSpec& s, ImageBuilder& out) {
    for (size_t i = 0; i < s.interfaces.size(); ++i) {
        const InterfaceSpec& r = s.interfaces[i];
        // Record i starts at kInterfaceTable plus i times the record size. Byte at+3 is never
        // written, and the name takes the rest of the record after byte 8.
        const size_t at = prm::kInterfaceTable + i * prm::kInterfaceRecordSize;
        out.u8(at, r.code);
        out.u8(at + 1, r.kind);
        out.u8(at + 2, r.flags);
        out.le32(at + 4, uint32_t(r.fixedOscillatorHz));
        out.text(at + 8, prm::kInterfaceRecordSize - 8, r.name);
    }
}

// Identification bytes: a family code, the three signature bytes, then the name as the device
// reports it.
void WriteDevices(const SampleSpec& s, ImageBuilder& out) {
    for (const DeviceSpec& d : s.devices) {
        // The slot comes from recordIndex, not from the device's position in the list.
        const size_t at = prm::kDeviceTable + size_t(d.recordIndex) * prm::kDeviceRecordSize;
        // Family 3 gives 0x30. The product is cast to uint8_t, so families above 15 wrap.
        out.u8(at, uint8_t(0x10 * s.family));
        for (size_t i = 0; i < d.signature.size(); ++i) out.u8(at + 1 + i, d.signature[i]);
        out.text(at + 4, 26, d.name);
        const uint16_t first = FirstBlockIndex(s, d);
        out.le16(at + 30, first);
        out.le32(at + 32, d.addressLimit);
        out.le16(at + 36, d.blockCount);
        out.u8(at + 38, d.parameterSet);
        // The name is written a second time, into a 25-byte field.
        out.text(at + 39, 64 - 39, d.name);
        for (size_t i = 0; i < d.carried.size(); ++i) out.le32(at + 64 + 4 * i, d.carried[i]);
        for (uint16_t b = 0; b < d.blockCount; ++b) {
            // Block b ends at (b+1)*blockSize-1. With a block size of 0x400, blocks 0 and 1 give
            // 0x3FF and 0x7FF. The entries go to slots first+b of one shared block table.
            out.le32(prm::kBlockTable + 4 * size_t(first + b), (b + 1) * d.blockSize - 1);
        }
    }
}

void WriteParameterSets(const SampleSpec& s, ImageBuilder& out) {
    for (size_t n = 0; n < s.parameterSets.size(); ++n) {
        const size_t at = prm::kParameterSetTable + n * prm::kParameterSetSize;
        for (size_t e = 0; e < prm::kParameterSetEntries; ++e) {
            // Each set fills all kParameterSetEntries entries, taking each value from
            // ParameterValue.
            out.le32(at + 4 * e, ParameterValue(s.parameterSets[n], e));
        }
    }
}

void WriteDataBlocks(const SampleSpec& s, ImageBuilder& out) {
    for (const DataBlockSpec& block : s.dataBlocks) {
        for (size_t i = 0; i < block.size; ++i) out.u8(block.offset + i, DataBlockByte(block, i));
    }
}

}  // namespace

std::vector<uint8_t> WriteParameterImage(const SampleSpec& sample) {
    ImageBuilder out;
    WriteHeader(sample, out);
    WriteInterfaces(sample, out);
    WriteDevices(sample, out);
    WriteParameterSets(sample, out);
    WriteDataBlocks(sample, out);
    std::vector<uint8_t> image = out.take();

    // The checksum is computed only after every field is in place, so it covers the final bytes.
    // It is stored least significant byte first at kCrc.
    boost::crc_32_type crc;
    crc.process_bytes(image.data() + prm::kCrcStart, image.size() - prm::kCrcStart);
    const uint32_t value = crc.checksum();
    for (size_t i = 0; i < 4; ++i) image[prm::kCrc + i] = uint8_t(value >> (8 * i));
    return image;
}

}  // namespace samples
