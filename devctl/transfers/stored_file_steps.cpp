// Operations on the writer's stored parameter and setting files: uploads, lists, the default
// slot and deletion.
#include "devctl/variant.h"
#include "messages/messages.h"
#include "ops/button_mask.h"
#include "session/session_internals.h"
#include "transfers/link_io.h"
#include "transfers/records.h"
#include "transfers/steps.h"
#include "transfers/stored_files.h"
#include "transfers/writer_status.h"

namespace qel::transfers {
namespace {

constexpr uint32_t kPrmUploadStep = 14;
constexpr uint32_t kSetUploadStep = 17;
constexpr size_t kStatusAnswerSize = 6;
constexpr uint8_t kNoDefault = 0xFF;
constexpr uint8_t kDeleteMarks = 0xF0;
constexpr uint8_t kSlotBits = 0x0F;

const char* InitFailureTitle(const SessionBlock& session) {
    return messages::FixedText(messages::Fixed::InitFailureTitle, English(session));
}

// The one completion record of the list and default operations. A failed exchange ends them
// with its code instead, so the caller never reads half-filled lists as complete.
uint32_t Complete(SessionBlock& session, uint32_t link, const char* failureTitle, const char* title,
                  const char* text) {
    if (link)
        return EndOperation(session, PostFailure(session, link, session.DstSts, failureTitle));
    PostNote(session, title, text, 100);
    return EndOperation(session, QelOK);
}

// Deletes one slot; refusals go to WriterResult.
uint32_t DeleteSlot(SessionBlock& session, FrameBuffer& frames, uint8_t slot, uint8_t& status) {
    uint8_t answer[kStatusAnswerSize];
    const uint8_t payload[] = {slot};
    if (uint32_t r = Exchange(session, frames, CMD_SET_DELETE, payload, answer)) return r;
    status = StatusOf(answer);
    session.WriterResult = status;
    return QelOK;
}

// Gang writer, marking mode: every slot whose list entry carries a mark in its high bits.
uint32_t DeleteMarked(SessionBlock& session, FrameBuffer& frames) {
    for (const SetListEntry& entry : session.SetList) {
        if (!(entry.Slot & kDeleteMarks)) continue;
        uint8_t status = kAccepted;
        if (uint32_t r = DeleteSlot(session, frames, entry.Slot & kSlotBits, status)) return r;
        if (status != kAccepted) return QelOK;
    }
    session.WriterResult = kAccepted;
    return QelOK;
}

uint32_t Delete(SessionBlock& session) {
    FrameBuffer frames;
    if (kGang && session.DeleteMode != 0) return DeleteMarked(session, frames);
    uint8_t status = kAccepted;
    if (uint32_t r = DeleteSlot(session, frames, session.DeleteSetNumber, status)) return r;
    // The single writer's refusal is the operation's result (a status of 0 is no code and must
    // not read as success); the gang writer's stays in WriterResult for the caller to read.
    if (kGang || status == kAccepted) return QelOK;
    return status != 0 ? status : QelERR_UNEXPECTED;
}

}  // namespace

uint32_t PrmUploadStep(SessionBlock& session) {
    const PullResult pull = PullPrmBySetting(session);
    if (pull.link)
        return EndOperation(
            session, PostFailure(session, pull.link, kPrmUploadStep, InitFailureTitle(session)));
    if (session.WriterResult != kAccepted)
        return EndOperation(session, PostFailure(session, session.WriterResult, kPrmUploadStep,
                                                 InitFailureTitle(session)));
    PostNote(session, "PRM File Up Load Completion", "PRM File Up Load Command Completion", 100);
    return EndOperation(session, QelOK);
}

uint32_t SetUploadStep(SessionBlock& session) {
    ops::SetButtonMask(session, 1);
    session.SetUploadSelected = 1;
    const PullResult pull = PullSetting(session);
    // Only the default slot tells whether the writer has a default setting file.
    const bool defaultSlot =
        session.DefaultSetValid && session.SelectedSetNumber == session.DefaultSetNumber;
    if (!pull.link && defaultSlot) session.DefaultSetPresent = pull.status == kNoSuchFile ? 0 : 1;
    ops::SetButtonMask(session, 0);

    const char* title = InitFailureTitle(session);
    if (pull.link)
        return EndOperation(session, PostFailure(session, pull.link, kSetUploadStep, title));
    // An empty slot (6) or a CRC error (16) ends the request without data: nothing arrived.
    if (pull.status != kAccepted)
        return EndOperation(session, PostFailure(session, pull.status, kSetUploadStep, title));
    if (session.WriterResult != kAccepted)
        return EndOperation(session,
                            PostFailure(session, session.WriterResult, kSetUploadStep, title));
    PostDoubleCompletion(session, "Setting File Upload Completion",
                         "SET File Upload Command Completion");
    return EndOperation(session, QelOK);
}

uint32_t SetPrmUploadStep(SessionBlock& session) {
    constexpr const char* kFailure = "SET, PRM File Up Load failure";
    constexpr const char* kTitle = "SET, PRM File Up Load Completion";
    constexpr const char* kText = "SET, PRM File Up Load Command Completion";
    session.SetUploadSelected = 0;
    const PullResult setting = PullSetting(session);
    if (setting.link) return Complete(session, setting.link, kFailure, kTitle, kText);
    // A refused setting upload stays in WriterResult: the parameter upload would overwrite it.
    if (session.WriterResult != kAccepted) return Complete(session, QelOK, kFailure, kTitle, kText);
    PullResult prm;
    if (setting.status == kNoSuchFile) {
        session.DefaultSetPresent = 0;
        prm = PullPrmByListEntry(session);
    } else {
        session.DefaultSetPresent = 1;
        prm = PullPrmBySetting(session);
    }
    return Complete(session, prm.link, kFailure, kTitle, kText);
}

uint32_t PrmListStep(SessionBlock& session) {
    return Complete(session, PullPrmList(session), "PRM Name List Up Load failure",
                    "PRM Name List Up Load Completion", "PRM Name List Up Load Command Completion");
}

uint32_t SetListStep(SessionBlock& session) {
    return Complete(session, PullSetList(session), "SET Name List Up Load failure",
                    "SET Name List Up Load Completion", "SET Name List Up Load Command Completion");
}

uint32_t PrmSetListStep(SessionBlock& session) {
    constexpr const char* kFailure = "PRM, SET Name List Up Load failure";
    constexpr const char* kTitle = "SET Default No Up Load Completion";
    constexpr const char* kText = "SET Default No Up Load Command Completion";
    if (uint32_t r = PullPrmList(session)) return Complete(session, r, kFailure, kTitle, kText);
    // A refused parameter list stays in WriterResult: the setting list would overwrite it.
    if (session.WriterResult != kAccepted) return Complete(session, QelOK, kFailure, kTitle, kText);
    return Complete(session, PullSetList(session), kFailure, kTitle, kText);
}

uint32_t SetDeleteStep(SessionBlock& session) {
    const uint32_t result = Delete(session);
    if (result != QelOK)
        return EndOperation(session, PostFailure(session, result, 0, "Setting File Delete Failed",
                                                 "SET File Delete Command Failed"));
    PostNote(session, "Setting File Delete Completion", "SET File Delete Command Completion", 100);
    return EndOperation(session, QelOK);
}

uint32_t SetDefaultGetStep(SessionBlock& session) {
    FrameBuffer frames;
    uint8_t answer[kStatusAnswerSize];
    const uint32_t r = Exchange(session, frames, CMD_SET_DEFAULT_GET, {}, answer);
    if (r == QelOK) {
        const uint8_t slot = StatusOf(answer);  // the answer's one payload byte is the slot
        session.DefaultSetValid = slot == kNoDefault ? 0 : 1;
        session.DefaultSetNumber = slot;
        session.ActiveSetNumber = slot;
    }
    return Complete(session, r, "SET Default No Getting failure",
                    "SET Default No Getting Completion",
                    "SET Default No Getting Command Completion");
}

uint32_t SetDefaultSetStep(SessionBlock& session) {
    constexpr const char* kFailure = "SET Default No Setting failure";
    // The slot byte follows a length field of 0: the writer expects exactly these six bytes.
    uint8_t request[6] = {CMD_SET_DEFAULT_SET, 0x00, 0x00, uint8_t(session.DefaultSetNumber)};
    const uint16_t crc = frame::Crc16(std::span(request, 4));
    request[4] = uint8_t(crc);
    request[5] = uint8_t(crc >> 8);
    uint8_t answer[kStatusAnswerSize];
    uint32_t r = frame::Send(frame::Port(session), request);
    if (r == QelOK) r = frame::ReadFixed(session, answer);
    if (r) return Complete(session, r, kFailure, "", "");
    // A refusal would otherwise leave no trace: WriterResult is not this request's to change.
    if (const uint8_t status = StatusOf(answer); status != kAccepted)
        return EndOperation(session, PostFailure(session, status, session.DstSts, kFailure));
    return Complete(session, QelOK, kFailure, "SET Default No Setting Completion",
                    "SET Default No Setting Command Completion");
}

}  // namespace qel::transfers
