// What each request reads from the session block, written in one place. A front end fills
// the inputs, then sends the request (SendRequest); the library reads them on its worker
// thread after the post, so they must not change while the request runs. Buffers named here
// stay owned by the caller and must outlive the request.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "devctl/qel.h"
#include "serial_numbers.h"
#include "socket_set.h"

namespace qel::commands {

// An image for the image download, as the loader gave it.
struct DownloadImage {
    std::string fileName;      // without its folder; at most 255 characters are sent
    std::span<uint8_t> bytes;  // the flat image from address 0, held by the caller
    uint32_t start = 0;        // lowest and highest address
    uint32_t end = 0;
    uint16_t checksum = 0;  // the loader's 16-bit image checksum
    std::string timestamp;  // YYYYMMDDhhmmss of the file's last change
    bool security = false;  // the security option chosen with the image
};

// Image download: length, range, checksums (the CRC-32/BZIP2 of the bytes is computed here),
// name, time stamp, option and the buffer.
void FillImageDownload(SessionBlock& session, const DownloadImage& image);

// Device commands: the sockets taking part.
void ChooseSockets(SessionBlock& session, const SocketSet& sockets);

// Serial-number EPV: address, size and every socket's value (gang: the pair per socket, first
// word high; single: the one value).
void ArmSerialNumbers(SessionBlock& session, const SerialPlan& plan, bool gang);

// Firmware update: the image (held by the caller) and which firmware it is (gang writer: 1 its
// own, 2 the socket units'). The writer's status is read back from WriterResult.
void FillFirmware(SessionBlock& session, std::span<uint8_t> image, uint32_t target);

// Read: the socket (1-based) and the number of bytes from address 0.
void FillRead(SessionBlock& session, unsigned socket, uint32_t length);

// Parameter file send: the whole record and its byte count.
void FillPrmSend(SessionBlock& session, const ParameterRecord& record);

// Setting file send: the 16384-byte image into the slot.
void FillSetSend(SessionBlock& session, std::span<const uint8_t> image, unsigned slot);
void FillSetUpload(SessionBlock& session, unsigned slot);
// `mode` 0 deletes `slot`; 9 every slot the writer marked abnormal.
void FillSetDelete(SessionBlock& session, unsigned slot, uint32_t mode = 0);
void FillDefaultSet(SessionBlock& session, unsigned slot);

}  // namespace qel::commands
