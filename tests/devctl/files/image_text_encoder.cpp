/*
 * Builds Intel HEX and Motorola S-record text from address-tagged byte blocks, and deterministic
 * pseudo-random fill bytes, for tests that feed these texts to the loader. Every record passes
 * through AppendHex, which writes two uppercase digits per byte. IntelRecord and
 * SRecordWithAddressBytes each keep a running byte sum beside the digits and append their format's
 * checksum. IntelHexText cuts each block into slices no longer than recordSize that never cross a
 * 64 KiB boundary, emits a base record whenever the upper address bits change, and ends with a
 * type-01 record. SRecordText wraps slices between an S0 header and a termination record whose
 * type follows from the address width.
 */
#include "devctl/files/image_text_encoder.h"

#include <algorithm>

namespace qel::test {
namespace {

void AppendHex(std::string& text, uint8_t byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
}

// Emits the low `bytes` bytes of value, most significant first; for example 0x012345 with 3 gives
// 01 23 45, and any higher bytes are dropped.
std::vector<uint8_t> BigEndian(uint32_t value, int bytes) {
    std::vector<uint8_t> out;
    for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(value >> (8 * i)));
    return out;
}

std::string SRecordWithAddressBytes(int type, uint32_t address, int addressBytes,
                                    std::span<const uint8_t> data) {
    std::vector<uint8_t> body = BigEndian(address, addressBytes);
    body.insert(body.end(), data.begin(), data.end());
    // The count covers the address, the data and the checksum byte itself, hence the +1; the
    // uint8_t cast wraps it for bodies longer than 254 bytes.
    const uint8_t count = uint8_t(body.size() + 1);
    uint32_t sum = count;
    std::string text = {'S', char('0' + type)};
    AppendHex(text, count);
    for (uint8_t b : body) {
        AppendHex(text, b);
        sum += b;
    }
    // The checksum is the ones' complement of the low byte of count plus body; for example a sum
    // of 0x1A3 gives ~0xA3 = 0x5C.
    AppendHex(text, uint8_t(~sum));
    return text;
}

int AddressBytesOfSType(int type) {
    // Indexed by S-record type 0..9, so type must lie in that range: S1, S5 and S9 use 2 address
    // bytes, S2 and S8 use 3, S3 and S7 use 4, and S6 is listed with 3.
    static constexpr int kBytes[10] = {2, 2, 3, 4, 2, 2, 3, 4, 3, 2};
    return kBytes[type];
}

}  // namespace

std::string IntelRecord(uint8_t type, uint16_t offset, std::span<const uint8_t> data) {
    std::string text = ":";
    const uint8_t header[] = {uint8_t(data.size()), uint8_t(offset >> 8), uint8_t(offset), type};
    uint32_t sum = 0;
    for (uint8_t b : header) {
        AppendHex(text, b);
        sum += b;
    }
    for (uint8_t b : data) {
        AppendHex(text, b);
        sum += b;
    }
    // This is the two's complement of the byte sum, so all bytes of the record including this one
    // add to zero modulo 256; a sum of 0 gives 0x100, which the cast turns into 0x00.
    AppendHex(text, uint8_t(0x100 - (sum & 0xFF)));
    return text;
}

std::string SRecord(int type, uint32_t address, std::span<const uint8_t> data) {
    return SRecordWithAddressBytes(type, address, AddressBytesOfSType(type), data);
}

std::string IntelHexText(const std::vector<DataBlock>& blocks, IntelBase base, size_t recordSize,
                         std::string_view lineEnd) {
    std::string text;
    // -1 equals no 32-bit base, so the first data record always gets a base record before it, even
    // below 64 KiB.
    int64_t currentBase = -1;
    for (const DataBlock& block : blocks) {
        size_t done = 0;
        while (done < block.bytes.size()) {
            const uint32_t address = block.address + uint32_t(done);
            // A record never crosses a 64 KiB boundary, so its offset never wraps.
            const size_t room = 0x10000 - (address & 0xFFFF);
            const size_t size = std::min({recordSize, block.bytes.size() - done, room});
            const uint32_t wantedBase = address & 0xFFFF0000u;
            if (wantedBase != currentBase) {
                // Segment mode writes the paragraph number (base / 16) and Linear mode the upper
                // 16 bits; base 0x30000 gives 0x3000 or 0x0003 respectively.
                const uint16_t value = base == IntelBase::Segment ? uint16_t(wantedBase >> 4)
                                                                  : uint16_t(wantedBase >> 16);
                const uint8_t bytes[] = {uint8_t(value >> 8), uint8_t(value)};
                text += IntelRecord(base == IntelBase::Segment ? 0x02 : 0x04, 0, bytes);
                text += lineEnd;
                currentBase = wantedBase;
            }
            text +=
                IntelRecord(0x00, uint16_t(address), std::span(block.bytes).subspan(done, size));
            text += lineEnd;
            done += size;
        }
    }
    text += IntelRecord(0x01, 0, {});
    text += lineEnd;
    return text;
}

std::string SRecordText(const std::vector<DataBlock>& blocks, int addressBytes, size_t recordSize,
                        std::string_view lineEnd) {
    // For addressBytes 2, 3 and 4 this gives data types S1, S2 and S3 and end types S9, S8 and S7.
    const int dataType = addressBytes - 1;
    const int endType = 11 - addressBytes;
    const uint8_t header[] = {'t', 'e', 's', 't'};
    std::string text = SRecord(0, 0, header);
    text += lineEnd;
    for (const DataBlock& block : blocks) {
        for (size_t done = 0; done < block.bytes.size(); done += recordSize) {
            const size_t size = std::min(recordSize, block.bytes.size() - done);
            text += SRecord(dataType, block.address + uint32_t(done),
                            std::span(block.bytes).subspan(done, size));
            text += lineEnd;
        }
    }
    text += SRecord(endType, 0, {});
    text += lineEnd;
    return text;
}

std::vector<uint8_t> PatternBytes(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    // The seed is mixed by a multiplicative constant before the linear congruential steps; each
    // output byte is bits 16..23 of the new state.
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = uint8_t(state >> 16);
    }
    return bytes;
}

}  // namespace qel::test
