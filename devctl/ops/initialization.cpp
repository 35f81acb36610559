// Initialization: opens a PC session with the writer and loads its identity, its stored-file
// lists and its default setting file (with the parameter file that setting names).
#include <array>
#include <cstring>

#include "devctl/variant.h"
#include "messages/messages.h"
#include "ops/button_mask.h"
#include "ops/steps.h"
#include "session/exchange.h"
#include "session/session_internals.h"
#include "transfers/stored_files.h"
#include "util/byte_io.h"
#include "worker/progress.h"

namespace qel::ops {
namespace {

constexpr const char* kTitle = "Initialization ...";
constexpr uint32_t kSocketFaultStep = 12;
constexpr uint32_t kPrmUploadStep = 14;
constexpr uint32_t kPrmListStep = 15;
constexpr uint32_t kSetUploadStep = 17;
constexpr uint32_t kSetSlotStep = 18;
constexpr uint8_t kFirmwareUpdateError = 15;
constexpr uint8_t kNoSuchSetting = 6;
constexpr uint8_t kOthersAbnormal = 255;
constexpr uint8_t kSocketFaultByte = 0xEE;
constexpr uint8_t kLastSlotByte = 15;

constexpr size_t kIdentItemSize = 517;
constexpr size_t kGangInfoItemSize = 62;
constexpr size_t kSingleInfoItemSize = 51;

void PostProgress(SessionBlock& session, uint32_t percent, const char* text) {
    worker::SetTitle(session, kTitle);
    worker::CopyDstSts(session);
    worker::Post(session, 0, percent, 100, "%s", text);
}

// A step whose exchange failed: the step's failure record (at the percent reached), then a
// final record with the link code so the caller's operation ends instead of waiting forever.
uint32_t ExchangeFailed(SessionBlock& session, uint32_t code, uint32_t percent, const char* text) {
    const bool english = English(session);
    const char* title = messages::FixedText(messages::Fixed::InitFailureTitle, english);
    worker::SetTitle(session, title);
    worker::CopyDstSts(session);
    worker::Post(session, 0, percent, 100, "%s", text);
    // A writer that turned the link away serves another program: say so, not "check the link".
    const char* failure = code == QelERR_WRITER_IN_USE
                              ? messages::ResultText(code, english)
                              : messages::FixedText(messages::Fixed::TargetCommFailure, english);
    worker::ReportFailure(session, code, session.DstSts, title, failure);
    return code;
}

uint32_t WriterRefused(SessionBlock& session, uint32_t dstCmd) {
    const bool english = English(session);
    // A status of 0 is no error code: returned as it stands, the initialization would go on.
    if (session.WriterResult == 0) session.WriterResult = QelERR_UNEXPECTED;
    const uint8_t code = session.WriterResult;
    const char* text = code == kOthersAbnormal
                           ? messages::FixedText(messages::Fixed::OthersAbnormal, english)
                           : messages::WriterErrorText(code, english);
    worker::ReportFailure(session, code, dstCmd,
                          messages::FixedText(messages::Fixed::InitFailureTitle, english), text);
    return code;
}

// The information item of both writers starts with a status, an information byte and the
// default setting slot (above 8: none).
void StoreItemHead(SessionBlock& session, ByteReader& in) {
    in.skip(1);
    session.StartInfoByte = in.u8().value_or(0);
    const uint8_t defaultSet = in.u8().value_or(0xFF);
    session.DefaultSetValid = defaultSet <= 8;
    if (session.DefaultSetValid) {
        session.DefaultSetNumber = defaultSet;
        session.ActiveSetNumber = defaultSet;
    }
}

// What the library does not interpret stays in the block for the caller.
void StoreItemRest(SessionBlock& session, ByteReader& in) {
    std::memset(session.StartInfoRest, 0, sizeof session.StartInfoRest);
    in.copy(
        std::span(session.StartInfoRest, std::min(in.remaining(), sizeof session.StartInfoRest)));
}

// Information item of the gang writer's start answer (payload offsets).
void StoreGangInfo(SessionBlock& session, std::span<const uint8_t> payload) {
    ByteReader in(payload);
    StoreItemHead(session, in);
    session.StartInfoValue = in.be16().value_or(0);
    in.copy(std::span(reinterpret_cast<uint8_t*>(session.SocketVersions), 16));
    in.copy(std::span(reinterpret_cast<uint8_t*>(&session.BuildNumber), 2));
    for (uint16_t& value : session.SocketValues) value = in.be16().value_or(0);
    in.copy(session.StartInfoBlock);
    StoreItemRest(session, in);
}

// The single writer's item: its version (also its one socket's), build number and the OK / NG
// counters.
void StoreSingleInfo(SessionBlock& session, std::span<const uint8_t> payload) {
    ByteReader in(payload);
    StoreItemHead(session, in);
    std::memset(session.SocketVersions, 0xFF, sizeof session.SocketVersions);
    in.copy(std::span(reinterpret_cast<uint8_t*>(session.SocketVersions), 2));
    session.StartInfoValue =
        uint16_t(session.SocketVersions[0] << 8 | session.SocketVersions[0] >> 8);
    in.copy(std::span(reinterpret_cast<uint8_t*>(&session.BuildNumber), 2));
    session.LogCounters[0] = in.be32().value_or(0);
    session.LogCounters[1] = in.be32().value_or(0);
    in.copy(session.StartInfoBlock);
    StoreItemRest(session, in);
}

bool AnySocketFault(const SessionBlock& session) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(session.SocketVersions);
    for (size_t i = 0; i < sizeof session.SocketVersions; ++i)
        if (bytes[i] == kSocketFaultByte) return true;
    return false;
}

// The start exchange: status, identification text, information item, closing status.
// Returns the link result, or QelERR_SOCKET_FAULT when a socket reported a fault.
uint32_t StartExchange(SessionBlock& session) {
    uint8_t answer[6];
    if (uint32_t r = frame::RequestFixed(session, CMD_START, {}, answer)) return r;
    if (session.WriterResult != 1) return QelOK;

    // Either item may be an error item: the writer's code then ends the exchange as a refusal.
    uint8_t writerError = 0;
    std::array<uint8_t, kIdentItemSize> ident{};
    if (uint32_t r = frame::PullFixedOrError(session, ident, writerError)) return r;
    if (writerError) {
        session.WriterResult = writerError;
        return QelOK;
    }
    std::memset(session.WriterIdent, 0, sizeof session.WriterIdent);
    const auto* text = reinterpret_cast<const char*>(ident.data() + frame::kHeaderSize);
    std::memcpy(session.WriterIdent, text,
                strnlen(text, std::min(sizeof session.WriterIdent - 1, ident.size() - 5)));

    std::array<uint8_t, kGangInfoItemSize> info{};
    const size_t infoSize = kGang ? kGangInfoItemSize : kSingleInfoItemSize;
    if (uint32_t r =
            frame::PullFixedOrError(session, std::span(info.data(), infoSize), writerError))
        return r;
    if (writerError) {
        session.WriterResult = writerError;
        return QelOK;
    }
    const auto payload = std::span<const uint8_t>(info.data() + frame::kHeaderSize, infoSize - 5);
    if constexpr (kGang)
        StoreGangInfo(session, payload);
    else
        StoreSingleInfo(session, payload);

    uint8_t closing[6];
    if (uint32_t r = frame::PullFixed(session, closing)) return r;
    session.WriterResult = closing[frame::kHeaderSize];
    return AnySocketFault(session) ? QelERR_SOCKET_FAULT : QelOK;
}

bool SlotBytesValid(const SessionBlock& session) {
    for (const SetListEntry& entry : session.SetList)
        if (entry.Slot > kLastSlotByte) return false;
    return true;
}

// Two completion records: the first marked Final (the caller completes its progress display on
// it), the second unmarked (the caller takes it as the success). Both are set explicitly, as a
// reused ring slot may still hold an old mark.
uint32_t FinishSuccessfully(SessionBlock& session) {
    session.StepPending = 0;
    for (uint32_t final : {1u, 0u}) {
        worker::Pending(session).Final = final;
        worker::SetTitle(session, "Initialization Completion");
        worker::CopyDstSts(session);
        worker::Post(session, 0, 100, 100, "Initialization Completion");
    }
    return QelOK;
}

// A socket fault (gang) or a failed firmware update (single) found by the start exchange.
uint32_t ReportSocketFault(SessionBlock& session) {
    const bool english = English(session);
    worker::ReportFailure(session, kFirmwareUpdateError, kSocketFaultStep, kSocketFaultStep,
                          messages::FixedText(messages::Fixed::InitFailureTitle, english),
                          messages::WriterErrorText(kFirmwareUpdateError, english));
    return kFirmwareUpdateError;
}

// Default setting file and the parameter file it names (gang rules).
uint32_t LoadDefaultSettingGang(SessionBlock& session) {
    session.SetUploadSelected = 0;
    auto setting = transfers::PullSetting(session);
    if (setting.link)
        return ExchangeFailed(session, setting.link, 85, "Initialization set file upload failure");
    if (session.WriterResult != 1) return WriterRefused(session, kSetUploadStep);
    if (setting.status == kNoSuchSetting) {
        session.DefaultSetPresent = 0;
        return QelOK;
    }
    session.DefaultSetPresent = 1;
    auto prm = transfers::PullPrmBySetting(session);
    if (prm.link)
        return ExchangeFailed(session, prm.link, 85, "Initialization prs file upload failure");
    if (session.WriterResult != 1) return WriterRefused(session, kPrmUploadStep);
    return QelOK;
}

uint32_t LoadDefaultSettingSingle(SessionBlock& session) {
    session.SetUploadSelected = 0;
    auto setting = transfers::PullSetting(session);
    if (setting.link)
        return ExchangeFailed(session, setting.link, 85, "Initialization set file upload failure");
    const bool missing = setting.status == kNoSuchSetting;
    if ((missing && session.DefaultSetValid) || (!missing && session.WriterResult != 1)) {
        if (missing) session.WriterResult = setting.status;
        return WriterRefused(session, kSetUploadStep);
    }
    if (missing) {
        session.DefaultSetPresent = 0;
        return QelOK;
    }
    session.DefaultSetPresent = 1;
    auto prm = transfers::PullPrmBySetting(session);
    if (prm.link)
        return ExchangeFailed(session, prm.link, 85, "Initialization prs file upload failure");
    if (session.WriterResult != 1) return WriterRefused(session, kPrmUploadStep);
    return QelOK;
}

// Shared middle part: the two lists. Returns 0 to go on, else the step's result.
uint32_t LoadLists(SessionBlock& session, bool& stop) {
    stop = true;
    if (uint32_t r = transfers::PullPrmList(session))
        return ExchangeFailed(session, r, 50, "Initialization startcmd failure");
    if (session.WriterResult != 1) return WriterRefused(session, kPrmListStep);
    PostProgress(session, 50, "Initialization prm name upload Completion");

    if (uint32_t r = transfers::PullSetList(session))
        return ExchangeFailed(session, r, 75, "Initialization set name upload failure");
    if constexpr (kGang) {
        if (!SlotBytesValid(session)) {
            session.WriterResult = QelERR_UNEXPECTED;
            return WriterRefused(session, kSetSlotStep);
        }
    }
    if (session.WriterResult != 1) return WriterRefused(session, kSetUploadStep);
    PostProgress(session, 75, "Initialization set name upload Completion");
    stop = false;
    return QelOK;
}

uint32_t StartGang(SessionBlock& session) {
    const uint32_t start = StartExchange(session);
    if (start != QelOK && start != QelERR_SOCKET_FAULT)
        return ExchangeFailed(session, start, 25, "Initialization startcmd failure");
    if (session.WriterResult != 1) return WriterRefused(session, session.DstSts);
    PostProgress(session, 25, "Initialization startcmd Completion");

    bool stop = false;
    if (uint32_t r = LoadLists(session, stop); stop) return r;
    if (uint32_t r = LoadDefaultSettingGang(session)) return r;
    if (session.WriterResult != 1) return session.WriterResult;

    if (start == QelERR_SOCKET_FAULT) return ReportSocketFault(session);
    const uint32_t mask = SetButtonMask(session, session.DefaultSetPresent ? 0 : 1);
    PostProgress(session, 99, "Initialization prs file upload Completion");
    FinishSuccessfully(session);
    return mask;
}

uint32_t StartSingle(SessionBlock& session) {
    if (session.LogClearRequest) {
        uint8_t answer[6];
        if (frame::SendRequest(session, CMD_LOG_CLEAR) == QelOK &&
            frame::ReadFixed(session, answer) == QelOK)
            session.LogCounters[0] = session.LogCounters[1] = 0;
        session.LogClearRequest = 0;
    }
    const uint32_t start = StartExchange(session);
    if (start != QelOK)
        return ExchangeFailed(session, start, 25, "Initialization startcmd failure");
    // A writer whose firmware update failed still answers; the failure is reported at the end.
    const bool firmwareError = session.WriterResult == kFirmwareUpdateError;
    if (firmwareError) session.WriterResult = 1;
    if (session.WriterResult != 1) return WriterRefused(session, session.DstSts);
    PostProgress(session, 25, "Initialization startcmd Completion");

    bool stop = false;
    if (uint32_t r = LoadLists(session, stop); stop) return r;
    if (uint32_t r = LoadDefaultSettingSingle(session)) return r;

    uint8_t build[7];
    frame::SendRequest(session, CMD_BUILD_NO);
    if (uint32_t r = frame::ReadFixed(session, build))
        return ExchangeFailed(session, r, 99, "Initialization startcmd failure");
    session.BuildNumber = uint16_t(build[3] << 8 | build[4]);

    if (firmwareError) return ReportSocketFault(session);
    return FinishSuccessfully(session);
}

}  // namespace

uint32_t StartStep(SessionBlock& session) {
    if constexpr (kGang)
        return StartGang(session);
    else
        return StartSingle(session);
}

}  // namespace qel::ops
