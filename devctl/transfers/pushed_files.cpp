// Parameter-file and setting-file download: the file goes to the writer block by block, each
// block acknowledged. A CRC error or a NAND program defect repeats the whole download.
#include <array>
#include <cstring>

#include "messages/messages.h"
#include "transfers/link_io.h"
#include "transfers/records.h"
#include "transfers/steps.h"
#include "transfers/writer_status.h"

namespace qel::transfers {
namespace {

constexpr size_t kStatusAnswerSize = 6;
constexpr size_t kClosingAnswerSize = 5;
constexpr uint32_t kPercentPerBlock = 3;
constexpr uint32_t kAfterEndPercent = 99;
constexpr size_t kNumberOffset = 6;  // parameter-file number inside a file image

struct PushedFile {
    uint8_t request;
    std::span<const uint8_t> argument;
    uint8_t dataHead;
    std::span<const uint8_t> content;  // whole blocks only
    const char* title;                 // of the progress records
    const char* prefix;
    bool progressAfterEnd;
    const char* failureTitle;
    const char* doneTitle;
    const char* doneText;
};

// Returns 0 or a link failure; the writer's verdict is left in WriterResult.
uint32_t PushOnce(SessionBlock& session, FrameBuffer& frames, const PushedFile& file) {
    uint8_t answer[kStatusAnswerSize];
    if (uint32_t r = Exchange(session, frames, file.request, file.argument, answer)) return r;
    session.WriterResult = StatusOf(answer);
    if (session.WriterResult != kAccepted) return QelOK;

    const uint32_t blocks = uint32_t(file.content.size() / QelIMAGE_BLOCK);
    for (uint32_t block = 0; block < blocks; ++block) {
        PostProgress(session, file.title, file.prefix, kPercentPerBlock * block);
        if (uint32_t r =
                frames.SendBlock(session, file.dataHead,
                                 file.content.subspan(block * QelIMAGE_BLOCK, QelIMAGE_BLOCK)))
            return r;
        if (uint32_t r = frame::ReadFixed(session, answer)) return r;
        session.WriterResult = StatusOf(answer);
        if (session.WriterResult != kAccepted) return QelOK;
    }

    uint8_t closing[kClosingAnswerSize];
    if (uint32_t r = Exchange(session, frames, CMD_END, {}, closing)) return r;
    session.WriterResult = kAccepted;
    if (file.progressAfterEnd) PostProgress(session, file.title, file.prefix, kAfterEndPercent);
    return QelOK;
}

uint32_t Push(SessionBlock& session, const PushedFile& file) {
    FrameBuffer frames;
    for (uint32_t attempt = 1;; ++attempt) {
        // A failed exchange carries its code, so the caller does not take it for a success.
        if (uint32_t r = PushOnce(session, frames, file))
            return EndOperation(session, PostFailure(session, r, session.DstSts, file.failureTitle,
                                                     file.failureTitle));
        if (!IsRetryable(session.WriterResult) || attempt == kMaxAttempts) break;
    }
    const uint8_t status = session.WriterResult;
    if (status != kAccepted)
        return EndOperation(session,
                            PostFailure(session, status, session.DstSts, file.failureTitle));
    PostNote(session, file.title, file.doneTitle, kAfterEndPercent);
    PostDoubleCompletion(session, file.doneTitle, file.doneText);
    return EndOperation(session, QelOK);
}

}  // namespace

uint32_t PrmSendStep(SessionBlock& session) {
    constexpr const char* kFailure = "Parameter File Download failure";
    // The length comes from the caller; the record's image area bounds what can be sent.
    if (session.ParameterLength > QelPRM_IMAGE_AREA)
        return EndOperation(session,
                            PostFailure(session, QelERR_BAD_LENGTH, session.DstSts, kFailure));
    std::array<uint8_t, 4> number;
    std::memcpy(number.data(), session.Parameters.Image + kNumberOffset, number.size());
    const size_t whole = session.ParameterLength / QelIMAGE_BLOCK * QelIMAGE_BLOCK;
    return Push(session,
                {CMD_PRM_DOWNLOAD, number, CMD_DATA_PRM, std::span(session.Parameters.Image, whole),
                 "Parameter File Download ...", "PRM File Download Command ...", true, kFailure,
                 "Parameter File Download Completion", "PRM File Send Command Completion"});
}

uint32_t SetSendStep(SessionBlock& session) {
    const uint8_t slot[] = {session.ActiveSetNumber};
    return Push(session, {CMD_SET_DOWNLOAD, slot, CMD_DATA_SET, session.SettingImage,
                          "Setting File Download ...", "SET File Download Command ...", false,
                          "Setting File Download failure", "Setting File Download Completion",
                          "SET File Send Command Completion"});
}

}  // namespace qel::transfers
