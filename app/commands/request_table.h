// Every request a front end sends to the writer: the number by which the program and the
// library recognise it (written to the session's DstSts and, for device commands, to
// CompletionTag; it comes back in the records' DstSts), the operation code of its records, and
// the export that posts it. One row per request; the variants differ only where a row says so.
#pragma once

#include <cstdint>
#include <optional>

#include "devctl/qel.h"

namespace qel::commands {

enum class RequestKind {
    kBlank,
    kErase,
    kProgram,
    kVerify,
    kSecurity,
    kStoredChecksum,  // checksum of the image stored in the writer
    kDeviceChecksum,
    kEpv,
    kSerialEpv,
    kSignature,
    kStart,  // session initialization: versions, lists, default setting
    kPrmSend,
    kSetSend,
    kSetUpload,
    kLogInfo,   // single writer
    kLogClear,  // single writer
    kImageDownload,
    kImageUpload,
    kImageInfo,
    kLists,  // parameter and setting file lists with the default setting
    kFirmware,
    kSetDelete,
    kRead,
    kStartButton,  // gang: was the writer's start button pressed?
    kButtonMask,   // gang
    kSetDefaultSet,
    kSetDefaultGet,
    kBuildNumber,
    kQuit,  // the PC session ends
};

// The progress poll that follows a device command's start record.
inline constexpr uint32_t kPollNumber = 26;

// A request as one variant sends it.
struct Request {
    RequestKind kind = RequestKind::kStart;
    const char* name = "";  // for reports ("epv", "image download", ...)
    uint32_t number = 0;    // DstSts; 0 for requests the number table does not name
    uint32_t state = 0;     // the operation code (Seq) of its records
    bool device = false;    // CompletionTag too, and the progress poll follows its start record
    uint32_t (*post)(SessionBlock* session) = nullptr;
};

// The row of `kind` for the gang (`gang`) or the single variant; nullopt for a request the
// variant does not have (start button and button mask on the single writer, log requests on
// the gang writer).
std::optional<Request> RequestFor(RequestKind kind, bool gang);

// Stage 1: the reset, which opens the link when it is closed. Returns the export's result
// (0 when posted).
uint32_t SendReset(SessionBlock& session);
// Stage 2: writes the request's number (and completion tag) into the session and posts it.
// The request's own inputs (image, slot, serial numbers, ...) must be in the session already.
uint32_t SendRequest(SessionBlock& session, const Request& request);
// The progress poll, sent when a device command's start record arrives.
uint32_t StartPoll(SessionBlock& session);

}  // namespace qel::commands
