// The writer's log: its 31 information values, and the clearing of its OK / NG counters.
#include "transfers/link_io.h"
#include "transfers/records.h"
#include "transfers/steps.h"
#include "transfers/writer_status.h"
#include "util/byte_io.h"

namespace qel::transfers {
namespace {

// The 31 two-byte values take 62 of the 67 bytes.
constexpr size_t kLogAnswerSize = 67;  // header, 31 big-endian values, checksum
constexpr size_t kStatusAnswerSize = 6;

}  // namespace

uint32_t LogInfoStep(SessionBlock& session) {
    constexpr const char* kFailure = "Log data Infomation Upload failure";
    // One answer of fixed size carries all 31 values, and no further item is pulled.
    FrameBuffer frames;
    uint8_t answer[kLogAnswerSize];
    if (uint32_t r = Exchange(session, frames, CMD_LOG_INFO, {}, answer))
        return EndOperation(session, PostFailure(session, r, session.DstSts, kFailure));
    ByteReader in(frame::Payload(answer));
    // Each LogInfo entry takes the next big-endian 16-bit value; an entry past the end of the
    // payload reads 0 instead of failing.
    for (uint16_t& value : session.LogInfo) value = in.be16().value_or(0);
    PostDoubleCompletion(session, "Log data Infomation Upload Completion",
                         "Log data Infomation Upload Command Completion");
    return EndOperation(session, QelOK);
}

uint32_t LogClearStep(SessionBlock& session) {
    constexpr const char* kFailure = "Log OK/NG cnt Clear failure";
    FrameBuffer frames;
    uint8_t answer[kStatusAnswerSize];
    // A link failure is reported with its own code, and a refusal below it with the writer's
    // status.
    if (uint32_t r = Exchange(session, frames, CMD_LOG_CLEAR, {}, answer))
        return EndOperation(session, PostFailure(session, r, session.DstSts, kFailure));
    // Counters the writer kept must not read as cleared.
    if (const uint8_t status = StatusOf(answer); status != kAccepted)
        return EndOperation(session, PostFailure(session, status, session.DstSts, kFailure));
    // Only the two local counters are zeroed, after the writer's accepted answer; the values in
    // LogInfo stay as last read.
    session.LogCounters[0] = session.LogCounters[1] = 0;
    PostDoubleCompletion(session, "Log OK/NG cnt Clear Completion",
                         "Log OK/NG cnt Clear Completion");
    return EndOperation(session, QelOK);
}

}  // namespace qel::transfers
