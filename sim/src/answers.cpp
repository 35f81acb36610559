/*
 * Builds the writer model's answer frames with EncodeFrame: an empty frame, a status byte, a
 * status byte plus a payload, and refusals padded to a command's usual first-answer length.
 * StatusPayloadSize picks that length. Device commands get a status byte plus one byte per gang
 * socket, a short table covers the other long answers, and every other command gets one status
 * byte.
 */
#include "answers.h"

#include "devctl/qel.h"
#include "device_ops.h"
#include "sim/frame.h"

namespace sim {
namespace {

struct AnswerShape {
    uint8_t command;
    size_t gangPayload;  // status byte included
    size_t singlePayload;
};

// First answers longer than a status byte. Device commands carry a byte per socket in the gang.
constexpr AnswerShape kLongAnswers[] = {
    {CMD_PRM_LIST, 2, 2},
    {CMD_SOCKET_FIRM_UPDATE, 9, 9},
};

// Example: a device command on a gang writer gets 9 bytes (the status and eight socket bytes), one
// on the single writer gets 1, and CMD_PRM_LIST gets 2 on either variant.
size_t StatusPayloadSize(uint8_t command, Variant variant) {
    bool gang = variant == Variant::Gang;
    if (FindDeviceCommand(command)) return gang ? 9 : 1;
    for (const auto& shape : kLongAnswers) {
        if (shape.command == command) return gang ? shape.gangPayload : shape.singlePayload;
    }
    return 1;
}

}  // namespace

std::vector<uint8_t> EmptyAnswer(uint8_t head) {
    return EncodeFrame(head, {});
}

std::vector<uint8_t> StatusAnswer(uint8_t head, uint8_t status) {
    const uint8_t payload[] = {status};
    return EncodeFrame(head, payload);
}

std::vector<uint8_t> StatusAnswer(uint8_t head, uint8_t status, std::span<const uint8_t> payload) {
    std::vector<uint8_t> bytes{status};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return EncodeFrame(head, bytes);
}

std::vector<uint8_t> Refusal(uint8_t command, uint8_t status, Variant variant) {
    std::vector<uint8_t> payload(StatusPayloadSize(command, variant), 0);
    payload[0] = status;
    return EncodeFrame(command, payload);
}

}  // namespace sim
