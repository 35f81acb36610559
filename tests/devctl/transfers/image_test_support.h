// Shared set-up of the image transfer tests: a loaded image in the session and the writer's
// answers to one download.
#pragma once

#include <cstring>
#include <string>

#include "devctl/variant.h"
#include "step_runner.h"

namespace qeltest {

inline constexpr uint8_t kImageSlot = 3;
inline const Bytes kNextRequest{0x0E, 0x00, 0x00, 0x1B, 0x10};

// The image requests carry the slot on the gang writer and nothing on the single writer.
inline Bytes ImageRequest(uint8_t code) {
    const uint8_t slot[] = {kImageSlot};
    return qel::kGang ? Request(code, slot) : Request(code);
}

inline Bytes Mask(uint8_t value) {
    const uint8_t payload[] = {value};
    return Request(CMD_BUTTON_MASK, payload);
}

// The single writer has no button mask: nothing is sent or answered.
inline void ScriptMask(StepRunner& runner) {
    if (qel::kGang) runner.port().Reply(Status(1));
}

inline Bytes ImageInfo(uint8_t option, uint32_t start, uint32_t end, uint32_t length, uint32_t crc,
                       const char* timestamp) {
    Bytes info{option};
    for (uint32_t value : {start, end, length, crc})
        for (int shift = 24; shift >= 0; shift -= 8) info.push_back(uint8_t(value >> shift));
    info.insert(info.end(), timestamp, timestamp + 14);
    return info;
}

inline std::string Percent(const char* prefix, uint32_t percent) {
    return std::string(prefix) + std::to_string(percent) + " %";
}

// Puts `image` into the session as the loader's image of file "SAMPLE01".
inline void LoadImage(StepRunner& runner, Bytes& image, size_t length, uint32_t tag) {
    image = Pattern(length, 0x40);
    SessionBlock& s = runner.session();
    std::strcpy(s.ImageFileName, "SAMPLE01");
    s.ImageBuffer = image.data();
    s.ImageLength = uint32_t(length);
    s.ImageStartAddress = 0;
    s.ImageEndAddress = uint32_t(length - 1);
    s.ImageCrc = 0x12345678;
    s.ImageOption = 1;
    std::memcpy(s.ImageTimestamp, "20240102030405", 14);
    s.DefaultSetNumber = kImageSlot;
    s.DefaultSetPresent = 1;
    s.DstSts = tag;
}

// One download attempt as the writer answers it: request, then silence to the name, the
// information and every block, then the end answer.
inline void ScriptAttempt(StepRunner& runner, uint32_t blocks, uint8_t endStatus) {
    runner.port().Reply(Status(1));
    for (uint32_t i = 0; i < blocks + 2; ++i) runner.port().ReplySilence();
    runner.port().Reply(Status(endStatus));
}

}  // namespace qeltest
