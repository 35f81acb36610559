// The requests the window sends to the writer, as data: number, trace lines, export.
#pragma once

#include <devctl/qel.h>

#include <cstdint>

namespace qelshell {

// Request numbers written to the session's DstSts (and CompletionTag for device commands).
enum RequestNumber : uint32_t {
    kReqBlank = 1,
    kReqErase = 2,
    kReqProgram = 3,
    kReqVerify = 4,
    kReqSecurity = 5,
    kReqDeviceChecksum = 7,
    kReqEpv = 8,
    kReqSignature = 10,
    kReqStart = 12,
    kReqImageInfo = 23,
    kReqProgressPoll = 26,
    kReqSetDelete = 30,
};

struct RequestRow {
    uint32_t number;
    const char* commandLine;   // traced when the command is chosen
    const char* dispatchLine;  // traced when its reset has completed
    uint32_t (*post)(SessionBlock* session);
    bool device;  // also sets CompletionTag; its records are followed by the progress poll
    bool timed;   // its progress lines carry the elapsed milliseconds
};

const RequestRow* FindRequest(uint32_t number);

}  // namespace qelshell
