/*
 * Builds writer frames and moves them over a USB port, turning port failures into library result
 * codes. BuildInto lays out the header, payload and CRC, and Build sizes a vector for it.
 * ReadVariable reads the three header bytes first, then uses their length field to read the rest
 * into the same buffer.
 */
#include "frame/frame.h"

#include <boost/crc.hpp>
#include <cstring>

namespace qel::frame {

uint16_t Crc16(std::span<const uint8_t> bytes) {
    boost::crc_optimal<16, 0x1021, 0x0000, 0x0000, true, true> crc;
    crc.process_bytes(bytes.data(), bytes.size());
    return crc.checksum();
}

// `out` must already hold payload.size() + 5 bytes, since nothing here checks it. A 2-byte payload
// gives 7 bytes, with the CRC taken over bytes 0..4 and stored at 5 (low) and 6 (high).
size_t BuildInto(std::span<uint8_t> out, uint8_t head, std::span<const uint8_t> payload) {
    const size_t size = payload.size() + kFrameOverhead;
    out[0] = head;
    out[1] = uint8_t(payload.size() >> 8);
    out[2] = uint8_t(payload.size());
    if (!payload.empty()) std::memcpy(out.data() + kHeaderSize, payload.data(), payload.size());
    uint16_t crc = Crc16(out.first(kHeaderSize + payload.size()));
    out[size - 2] = uint8_t(crc);
    out[size - 1] = uint8_t(crc >> 8);
    return size;
}

std::vector<uint8_t> Build(uint8_t head, std::span<const uint8_t> payload) {
    std::vector<uint8_t> frame(payload.size() + kFrameOverhead);
    BuildInto(frame, head, payload);
    return frame;
}

uint32_t Send(usb::UsbPort* port, std::span<const uint8_t> frame) {
    if (!port) return QelERR_LINK_CLOSED;
    size_t written = 0;
    if (!port->Write(frame, written))
        return port->TurnedAway() ? QelERR_WRITER_IN_USE : QelERR_LINK_CLOSED;
    return written < frame.size() ? QelERR_SHORT_WRITE : QelOK;
}

uint32_t Read(usb::UsbPort* port, std::span<uint8_t> buffer) {
    if (!port) return QelERR_READ_FAILED;
    size_t got = 0;
    if (!port->Read(buffer, got)) return QelERR_READ_FAILED;
    if (got == buffer.size()) return QelOK;
    // A count below the requested size counts as a short read unless the port reports the writer
    // is held elsewhere.
    return port->TurnedAway() ? QelERR_WRITER_IN_USE : QelERR_SHORT_READ;
}

uint16_t PayloadLength(std::span<const uint8_t> frame) {
    if (frame.size() < kHeaderSize) return 0;
    return uint16_t(frame[1] << 8 | frame[2]);
}

uint32_t ReadVariable(usb::UsbPort* port, std::span<uint8_t> buffer, size_t& frameSize) {
    frameSize = 0;
    if (buffer.size() < kHeaderSize) return QelERR_SHORT_READ;
    if (uint32_t r = Read(port, buffer.first(kHeaderSize))) return r;
    const size_t size = PayloadLength(buffer) + kFrameOverhead;
    // The length field is checked before the second read. A length of 512 gives 517 bytes and
    // needs a buffer of at least kDataFrameSize.
    if (size > buffer.size()) return QelERR_SHORT_READ;
    if (uint32_t r = Read(port, buffer.subspan(kHeaderSize, size - kHeaderSize))) return r;
    frameSize = size;
    return QelOK;
}

}  // namespace qel::frame
