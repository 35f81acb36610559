// Motorola S-record text of an uploaded or read-back image: S3 lines of 16 bytes each, upper-case
// hexadecimal, CR LF line ends, and the fixed S7 end line.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "devctl/qel.h"

namespace qel::commands {

// Lines for the addresses start, start+16, ... below `end`; the bytes of address a come from
// data[a - start]. Every line carries 16 bytes, also the last one: bytes beyond `data` read as
// 0xFF (erased flash) instead of past the buffer.
std::string SRecordText(std::span<const uint8_t> data, uint32_t start, uint32_t end);

// The file of an image upload: lines from the image's start address below its length. The
// buffer holds the image from address 0, as it was downloaded, so a line at address a carries
// bytes a.. of UploadBuffer; nothing past the length the writer sent, nor past the buffer, is
// read. Empty when the session holds no upload buffer.
std::string UploadedImageText(const SessionBlock& session);

}  // namespace qel::commands
