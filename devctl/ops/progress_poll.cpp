// The progress poll: follows a started device command on every active socket until all have
// finished, then reports the completion or the first socket's failure.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "devctl/variant.h"
#include "messages/messages.h"
#include "ops/button_mask.h"
#include "ops/operation_names.h"
#include "ops/reports.h"
#include "ops/steps.h"
#include "session/exchange.h"
#include "session/session_internals.h"
#include "util/byte_io.h"
#include "worker/progress.h"

namespace qel::ops {
namespace {

constexpr uint32_t kLastTargetCode = 45;  // above: a communication failure
constexpr uint8_t kSecurityAck = 6;
constexpr uint32_t kTimeoutCode = 44;  // a socket that timed out counts as finished
// A socket that reports "finished" this many times in a row without reaching the whole range
// is taken as finished, so a writer that counts short cannot keep the poll running forever.
constexpr uint32_t kFinishedRepeats = 3;
constexpr size_t kMaxAnswer = 3 + 64 + 2;

struct PollAnswer {
    uint32_t count = 0;
    bool finished = false;
    uint32_t commandIndex = 0;
    uint8_t security = 0;
    uint16_t status = 0;
    std::array<uint8_t, 2> checksum{};
    std::span<const uint8_t> signature;
};

// Sends the poll request and reads the answer frame into `buffer`.
uint32_t ExchangePoll(SessionBlock& session, uint32_t socketNumber, std::span<uint8_t> buffer,
                      size_t& size) {
    if constexpr (kGang) {
        const uint8_t payload[] = {uint8_t(socketNumber)};
        frame::SendRequest(session, CMD_PROGRESS, payload);
    } else {
        const uint8_t request[] = {CMD_PROGRESS};  // the single writer's poll is one byte
        frame::Send(frame::Port(session), request);
    }
    return frame::ReadVariable(frame::Port(session), buffer, size);
}

// Parses a poll answer; nullopt when it is too short for its fixed fields or names a command
// that does not exist.
std::optional<PollAnswer> ParsePoll(std::span<const uint8_t> payload) {
    ByteReader in(payload);
    PollAnswer answer;
    auto count = in.be32();
    auto finished = in.u8();
    auto command = in.u8();
    auto security = in.u8();
    auto status = in.be16();
    if (!count || !finished || !command || !security || !status) return std::nullopt;
    answer.count = *count;
    answer.finished = *finished != 0;
    answer.security = *security;
    answer.status = *status;
    if (*status != 0 && *status != 6) return answer;  // a failure needs no further fields
    if (*command < CMD_ERASE || !RunningCommandName(*command - CMD_ERASE)) return std::nullopt;
    answer.commandIndex = *command - CMD_ERASE;
    in.copy(answer.checksum);
    if (in.skip(2)) answer.signature = payload.subspan(in.position());
    return answer;
}

uint32_t SignatureLength(const SessionBlock& session) {
    return session.SettingImage[82] == 3 ? 27 : 17;
}

// Percent of the operation range covered by `count`; a range of zero length counts as done.
uint32_t PercentOf(const SessionBlock& session, uint32_t count) {
    ByteReader range(std::span(session.SettingImage + 208, 8));
    const int64_t start = *range.le32(), end = *range.le32();
    if (end <= start) return 100;
    // Capped: a count past the range would otherwise make a progress record look final.
    return uint32_t(std::min<uint64_t>(uint64_t(count) * 100 / uint64_t(end - start), 100));
}

void StoreFinishedResults(SessionBlock& session, SocketState& socket, const PollAnswer& answer) {
    const uint8_t runningCode = uint8_t(CMD_ERASE + answer.commandIndex);
    if (runningCode == CMD_SECURITY) socket.SecurityDone = answer.security == kSecurityAck;
    if (runningCode == CMD_FLASH_CHECKSUM)
        std::memcpy(&socket.DeviceChecksum, answer.checksum.data(), 2);
    if (runningCode == CMD_SIGNATURE) {
        std::memset(socket.SignatureBytes, 0, sizeof socket.SignatureBytes);
        const size_t n = std::min<size_t>(answer.signature.size(), SignatureLength(session));
        if (n) std::memcpy(socket.SignatureBytes, answer.signature.data(), n);
    }
}

void PostCompletion(SessionBlock& session, const char* name, uint32_t percent) {
    ProgressRecord& record = worker::Pending(session);
    record.DstSts = session.DstSts;
    record.DstCmd = session.CompletionTag;
    snprintf(record.Title, sizeof record.Title, "%s Completion", name ? name : "");
    worker::Post(session, 0, 100, 100, "PROGRESS %u Completion", percent);
}

struct PollState {
    uint32_t percent = 1;
    const char* name = nullptr;
    std::array<uint32_t, QelSOCKETS> finishedRepeats{};
};

bool SocketFinished(const SessionBlock& session, uint32_t i) {
    const SocketState& socket = session.Sockets[i];
    // Sockets the caller left out, and sockets that failed at the start (never polled), are
    // finished as far as the poll is concerned.
    return !session.SocketEnabled[i] || socket.Done || !socket.Active || socket.SocketError != 0;
}

bool AllFinished(const SessionBlock& session) {
    for (uint32_t i = 0; i < QelSOCKETS; ++i)
        if (!SocketFinished(session, i)) return false;
    return true;
}

// Polls one socket and folds the answer into its state. Returns a communication failure code,
// or 0.
uint32_t PollSocket(SessionBlock& session, uint32_t i, PollState& poll) {
    std::array<uint8_t, kMaxAnswer> buffer{};
    size_t size = 0;
    SocketState& socket = session.Sockets[i];
    if (ExchangePoll(session, i + 1, buffer, size)) return QelERR_SHORT_READ;
    auto answer = ParsePoll(frame::Payload(std::span(buffer.data(), size)));
    if (!answer) return QelERR_SHORT_READ;
    if (answer->status != 0 && answer->status != 6) {
        if (answer->status > kLastTargetCode) return QelERR_SHORT_READ;
        socket.SocketError = answer->status;
        socket.Done = 1;
        return QelOK;
    }
    poll.percent = PercentOf(session, answer->count);
    poll.name = RunningCommandName(answer->commandIndex);
    socket.SocketPercent = poll.percent;
    poll.finishedRepeats[i] = answer->finished ? poll.finishedRepeats[i] + 1 : 0;
    if (answer->finished && (poll.percent >= 100 || poll.finishedRepeats[i] >= kFinishedRepeats)) {
        socket.Done = 1;
        StoreFinishedResults(session, socket, *answer);
    }
    return QelOK;
}

uint32_t FinishGang(SessionBlock& session, const PollState& poll) {
    for (uint32_t i = 0; i < QelSOCKETS; ++i) {
        const uint32_t code = session.Sockets[i].SocketError;
        if (code == 0) continue;
        const bool english = English(session);
        session.StartButtonInfo = 0;
        worker::ReportFailure(session, code, session.CompletionTag,
                              messages::FixedText(messages::Fixed::ErrorNoticeTitle, english),
                              messages::TargetStatusText(code, english));
        return code;
    }
    SetButtonMask(session, 0);
    PostCompletion(session, poll.name, poll.percent);
    return QelOK;
}

// The poll follows the writer for as long as it says "working"; a writer that never finishes
// would hold the worker, and the link, long after the session was closed. A close ends it.
bool SessionClosing(SessionBlock& session) {
    return Internals(session).queue.Holds(QelMSG_QUIT);
}

uint32_t GangPoll(SessionBlock& session) {
    PollState poll;
    for (uint32_t i = 0; i < QelSOCKETS; ++i)
        if (!session.SocketEnabled[i]) session.Sockets[i].SocketError = 0;
    worker::Pending(session).DstSts = session.DstSts;
    bool polledAny = false;
    while (!AllFinished(session)) {
        if (SessionClosing(session)) return QelOK;
        for (uint32_t i = 0; i < QelSOCKETS; ++i) {
            if (SocketFinished(session, i)) continue;
            if (PollSocket(session, i, poll)) return ReportCommunicationFailure(session);
            polledAny = true;
        }
        if (!polledAny) break;
        worker::SetTitle(session, poll.name ? poll.name : "");
        worker::Pending(session).DstSts = session.DstSts;
        if (AllFinished(session)) {
            // One below the last percentage, and never below 0: a wrapped value would be
            // capped to 100 and read as the end, before a socket's failure is reported.
            const uint32_t before = poll.percent > 0 ? poll.percent - 1 : 0;
            worker::Post(session, 0, before, 100, "PROGRESS %u Completion", before);
            break;
        }
        // A socket can reach the whole range before it reports finished: 100 would read as the
        // end of the operation.
        const uint32_t shown = std::min<uint32_t>(poll.percent, 99);
        worker::Post(session, 0, shown, 100, "PROGRESS %u Completion", shown);
    }
    return FinishGang(session, poll);
}

uint32_t SingleFailure(SessionBlock& session, uint32_t code) {
    const bool english = English(session);
    const char* text = code <= kLastTargetCode
                           ? messages::TargetStatusText(code, english)
                           : messages::FixedText(messages::Fixed::OtherErrors, english);
    worker::ReportFailure(session, code, session.CompletionTag,
                          messages::FixedText(messages::Fixed::ErrorNoticeTitle, english), text);
    return code;
}

uint32_t SinglePoll(SessionBlock& session) {
    PollState poll;
    SocketState& socket = session.Sockets[0];
    for (;;) {
        if (SessionClosing(session)) return QelOK;
        std::array<uint8_t, kMaxAnswer> buffer{};
        size_t size = 0;
        if (uint32_t r = ExchangePoll(session, 1, buffer, size)) return SingleFailure(session, r);
        auto answer = ParsePoll(frame::Payload(std::span(buffer.data(), size)));
        if (!answer) return SingleFailure(session, QelERR_SHORT_READ);
        if (answer->status != 0 && answer->status != 6) {
            socket.SocketError = answer->status;
            socket.Done = 1;
            return SingleFailure(session, answer->status);
        }
        poll.percent = PercentOf(session, answer->count);
        poll.name = RunningCommandName(answer->commandIndex);
        socket.SocketPercent = poll.percent;
        if (answer->finished) {
            socket.Done = 1;
            StoreFinishedResults(session, socket, *answer);
            PostCompletion(session, poll.name, poll.percent);
            return QelOK;
        }
        const uint32_t shown = poll.percent >= 100 ? 99 : poll.percent;
        worker::SetTitle(session, poll.name);
        worker::Pending(session).DstSts = session.DstSts;
        worker::Post(session, 0, shown, 100, "PROGRESS %u Completion", shown);
    }
}

}  // namespace

uint32_t ProgressStep(SessionBlock& session) {
    if constexpr (kGang)
        return GangPoll(session);
    else
        return SinglePoll(session);
}

}  // namespace qel::ops
