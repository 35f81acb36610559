#include "request_table.h"

// The single writer's library has no start-button and button-mask exports. Weak references
// let one build of this layer link against either library; the rows that need them exist
// only for the gang writer.
#pragma weak QelFlshSBtnInfo
#pragma weak QelFlshBtnMask

namespace qel::commands {
namespace {

constexpr uint32_t kNone = 0;
// Neither variant has the request.
constexpr uint32_t kAbsent = UINT32_MAX;

struct RequestRow {
    RequestKind kind;
    const char* name;
    uint32_t gangNumber;  // kAbsent: the gang writer has no such request
    uint32_t singleNumber;
    uint32_t gangState;
    uint32_t singleState;
    bool device;
    uint32_t (*post)(SessionBlock*);
};

// Exports take an unused second argument; the table posts with 0.
template <uint32_t (*Export)(SessionBlock*, uint32_t)>
uint32_t Post(SessionBlock* session) {
    return Export(session, 0);
}

uint32_t PostErase(SessionBlock* session) {
    return QelFlshErase(session, 0, 0, 0);
}
uint32_t PostStartButton(SessionBlock* session) {
    return QelFlshSBtnInfo ? QelFlshSBtnInfo(session, 0) : QelERR_NULL_HANDLE;
}
uint32_t PostButtonMask(SessionBlock* session) {
    return QelFlshBtnMask ? QelFlshBtnMask(session, 0) : QelERR_NULL_HANDLE;
}

using K = RequestKind;
// clang-format off
constexpr RequestRow kRows[] = {
    //  kind                 name                   gang     single   gang state          single state        device  post
    {K::kBlank,          "blank",                1,       1,       QelSEQ_BLANK,         QelSEQ_BLANK,         true,  Post<QelFlshBlnk>},
    {K::kErase,          "erase",                2,       2,       QelSEQ_ERASE,         QelSEQ_ERASE,         true,  PostErase},
    {K::kProgram,        "program",              3,       3,       QelSEQ_PROGRAM,       QelSEQ_PROGRAM,       true,  Post<QelFlshProgram>},
    {K::kVerify,         "verify",               4,       4,       QelSEQ_VERIFY,        QelSEQ_VERIFY,        true,  Post<QelFlshVerify>},
    {K::kSecurity,       "security",             5,       5,       QelSEQ_SECURITY,      QelSEQ_SECURITY,      true,  Post<QelFlshSecurity>},
    {K::kStoredChecksum, "checksum",             6,       6,       QelSEQ_CHECKSUM,      QelSEQ_CHECKSUM,      false, Post<QelCheckSum>},
    {K::kDeviceChecksum, "device-checksum",      7,       7,       QelSEQ_FLASHCHECKSUM, QelSEQ_FLASHCHECKSUM, true,  Post<QelFlashCheckSum>},
    {K::kEpv,            "epv",                  8,       8,       QelSEQ_EPV,           QelSEQ_EPV,           true,  Post<QelFlshEPV>},
    {K::kSerialEpv,      "epv",                  9,       9,       QelSEQ_EXPEPV,        QelSEQ_EXPEPV,        true,  Post<QelFlshEXPEPV>},
    {K::kSignature,      "signature",            10,      10,      QelSEQ_SIGNATURE,     QelSEQ_SIGNATURE,     true,  Post<QelFlshSigread>},
    {K::kStart,          "initialization",       12,      12,      QelSEQ_START,         QelSEQ_START,         false, Post<QelStartCmd>},
    {K::kPrmSend,        "parameter file send",  13,      13,      QelSEQ_PRMSEND,       QelSEQ_PRMSEND,       false, Post<QelPRMSend>},
    {K::kSetSend,        "setting file send",    16,      16,      QelSEQ_SETSEND,       QelSEQ_SETSEND,       false, Post<QelSETSend>},
    {K::kSetUpload,      "setting file upload",  17,      17,      QelSEQ_SETUPLOAD,     QelSEQ_SETUPLOAD,     false, Post<QelSETUpLoad>},
    {K::kLogInfo,        "log information",      kAbsent, 19,      QelSEQ_LOGINFO,       QelSEQ_LOGINFO,       false, Post<QelLogInfoUpLoad>},
    {K::kLogClear,       "log clear",            kAbsent, 20,      QelSEQ_LOGCLEAR,      QelSEQ_LOGCLEAR,      false, Post<QelLogCntClear>},
    {K::kImageDownload,  "image download",       21,      21,      QelSEQ_HEXDOWNLOAD,   QelSEQ_HEXDOWNLOAD,   false, Post<QelHexDownLoad>},
    {K::kImageUpload,    "image upload",         22,      22,      QelSEQ_HEXUPLOAD,     QelSEQ_HEXUPLOAD,     false, Post<QelHexUpLoad>},
    {K::kImageInfo,      "image information",    23,      23,      QelSEQ_HEXINFO,       QelSEQ_HEXINFO,       false, Post<QelHexInfoUpLoad>},
    {K::kLists,          "lists",                25,      25,      QelSEQ_PRMSETLIST,    QelSEQ_PRMSETLIST,    false, Post<QelPRMSETListUpLoad>},
    // The single writer's library runs its firmware update under the code the gang writer
    // uses for the start button.
    {K::kFirmware,       "firmware update",      27,      27,      QelSEQ_FIRMUPDATE,    QelSEQ_SBUTTONINFO,   false, Post<QelFIRMUpdate>},
    {K::kSetDelete,      "setting file delete",  30,      28,      QelSEQ_SETDELETE,     QelSEQ_SETDELETE,     false, Post<QelSETFileDelete>},
    {K::kRead,           "read",                 34,      32,      QelSEQ_READ,          QelSEQ_READ,          false, Post<QelFlshRead>},
    {K::kStartButton,    "start button",         35,      kAbsent, QelSEQ_SBUTTONINFO,   kNone,                false, PostStartButton},
    {K::kButtonMask,     "button mask",          36,      kAbsent, QelSEQ_BTNMASK,       kNone,                false, PostButtonMask},
    // Not in the application's number table (its dialogs never send them): no number.
    {K::kSetDefaultSet,  "default slot",         kNone,   kNone,   QelSEQ_SETDEFAULTSET, QelSEQ_SETDEFAULTSET, false, Post<QelSETDefaultSet>},
    {K::kSetDefaultGet,  "default slot",         kNone,   kNone,   QelSEQ_SETDEFAULTGET, QelSEQ_SETDEFAULTGET, false, Post<QelSETDefaultGet>},
    {K::kBuildNumber,    "build number",         kNone,   kNone,   QelSEQ_BUILDNO,       QelSEQ_BUILDNO,       false, Post<QelFlshBuildNo>},
    {K::kQuit,           "quit",                 kNone,   kNone,   QelSEQ_GUIQUIT,       QelSEQ_GUIQUIT,       false, QelFlshGUIQuit},
};
// clang-format on

}  // namespace

std::optional<Request> RequestFor(RequestKind kind, bool gang) {
    for (const RequestRow& row : kRows) {
        if (row.kind != kind) continue;
        const uint32_t number = gang ? row.gangNumber : row.singleNumber;
        if (number == kAbsent) return std::nullopt;
        return Request{kind,       row.name, number, gang ? row.gangState : row.singleState,
                       row.device, row.post};
    }
    return std::nullopt;
}

uint32_t SendReset(SessionBlock& session) {
    // The 28-byte set-up record: the library keeps three of its values but no operation reads
    // them, so a zero record serves.
    static const uint8_t kSetup[28] = {};
    return QelFlshReset(&session, kSetup);
}

uint32_t SendRequest(SessionBlock& session, const Request& request) {
    session.DstSts = request.number;
    if (request.device) session.CompletionTag = request.number;
    return request.post(&session);
}

uint32_t StartPoll(SessionBlock& session) {
    session.DstSts = kPollNumber;
    return QelProgress(&session, 0);
}

}  // namespace qel::commands
