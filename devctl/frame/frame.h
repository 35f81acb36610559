// Writer frames: head byte, 16-bit big-endian payload length, payload, CRC-16/KERMIT of all the
// preceding bytes stored low byte first. The PC always speaks first; every answer is read with a
// length known in advance or taken from its (untrusted) length field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "devctl/qel.h"
#include "usb/usb_driver.h"

namespace qel::frame {

inline constexpr size_t kHeaderSize = 3;                                   // head + length
inline constexpr size_t kFrameOverhead = 5;                                // header + CRC
inline constexpr size_t kDataFrameSize = QelIMAGE_BLOCK + kFrameOverhead;  // 517

// CRC-16/KERMIT (reflected 0x8408, init 0, no final XOR); "123456789" gives 0x2189.
uint16_t Crc16(std::span<const uint8_t> bytes);

// A complete frame: head, length of the payload, payload, CRC (low byte first).
std::vector<uint8_t> Build(uint8_t head, std::span<const uint8_t> payload = {});
// Writes a frame into `out` (payload.size() + 5 bytes); returns the frame length.
size_t BuildInto(std::span<uint8_t> out, uint8_t head, std::span<const uint8_t> payload);

// One write call: 0, QelERR_LINK_CLOSED (failed call or no link), QelERR_SHORT_WRITE.
uint32_t Send(usb::UsbPort* port, std::span<const uint8_t> frame);
// One read call of exactly buffer.size() bytes: 0, QelERR_READ_FAILED, QelERR_SHORT_READ.
uint32_t Read(usb::UsbPort* port, std::span<uint8_t> buffer);
// Reads a frame of variable length: the three header bytes, then length + 2 bytes. A length
// field that would not fit `buffer` is a communication failure (QelERR_SHORT_READ): nothing is
// read past the header and nothing is written past the buffer. `frameSize` gets the frame length.
uint32_t ReadVariable(usb::UsbPort* port, std::span<uint8_t> buffer, size_t& frameSize);

// Payload length field of a received frame (0 when the frame is shorter than a header).
uint16_t PayloadLength(std::span<const uint8_t> frame);

}  // namespace qel::frame
