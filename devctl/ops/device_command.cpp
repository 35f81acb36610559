// Device commands: each only starts the work in the writer and reports a 2 % record; the
// progress poll follows it to its end.
#include <array>
#include <vector>

#include "devctl/variant.h"
#include "messages/messages.h"
#include "ops/button_mask.h"
#include "ops/reports.h"
#include "ops/steps.h"
#include "session/exchange.h"
#include "session/session_internals.h"
#include "util/byte_io.h"
#include "worker/progress.h"

namespace qel::ops {
namespace {

struct DeviceCommandRow {
    uint32_t state;
    uint8_t code;
    const char* title;
    const char* startText;
};

constexpr DeviceCommandRow kDeviceCommands[] = {
    {QelSEQ_BLANK, CMD_BLANK, "Blank", "BLANK Command ..."},
    {QelSEQ_ERASE, CMD_ERASE, "Erase", "ERASE Command ..."},
    {QelSEQ_PROGRAM, CMD_PROGRAM, "Program", "PROGRAM Command ..."},
    {QelSEQ_VERIFY, CMD_VERIFY, "Verify", "VERIFY Command ..."},
    {QelSEQ_FLASHCHECKSUM, CMD_FLASH_CHECKSUM, "Device Check Sum",
     "Device Check Sum Command Completion"},
    {QelSEQ_EPV, CMD_EPV, "Epv ...", "EPV Command ..."},
    {QelSEQ_EXPEPV, CMD_EXP_EPV, "Expansion Epv ...", "EXPANSION EPV Command ..."},
    {QelSEQ_SIGNATURE, CMD_SIGNATURE, "Device Signature ", "Device Signature Command Completion"},
    {QelSEQ_SECURITY, CMD_SECURITY, "Device Security ", "Device Security Command Completion"},
};

constexpr size_t kGangAnswerSize = 3 + 1 + 8 + 2;  // status and eight socket bytes
constexpr size_t kSingleAnswerSize = 6;            // status only
constexpr uint8_t kSocketAccepted = 1;

const DeviceCommandRow* FindCommand(uint32_t state) {
    for (const DeviceCommandRow& row : kDeviceCommands)
        if (row.state == state) return &row;
    return nullptr;
}

// Serial-number set-up of the expansion EPV: start address, kind, then two values per socket
// (left 0 for sockets that are not fitted). The single writer takes its one value in socket 1.
std::vector<uint8_t> SerialPayload(const SessionBlock& session) {
    ByteWriter out;
    out.be32(session.SerialStart).u8(session.SerialKind);
    for (uint32_t i = 0; i < QelSOCKETS; ++i) {
        uint32_t first = 0, second = 0;
        if constexpr (kGang) {
            if (session.SocketVersions[i] != 0xFFFF) {
                first = session.SocketSerials[i][0];
                second = session.SocketSerials[i][1];
            }
        } else if (i == 0) {
            second = session.SerialValue;  // the low word, as a gang socket's value up to 32 bits
        }
        out.be32(first).be32(second);
    }
    return out.take();
}

void RecordSocketStarts(SessionBlock& session, std::span<const uint8_t> answer) {
    for (uint32_t i = 0; i < QelSOCKETS; ++i) {
        SocketState& socket = session.Sockets[i];
        const uint8_t status = answer[frame::kHeaderSize + 1 + i];
        socket.Done = 0;
        if (status == kSocketAccepted) {
            socket.Active = 1;
            socket.SocketError = 0;
        } else {
            socket.SocketError = status;
            socket.Active = session.SocketEnabled[i] ? 1 : 0;
        }
    }
}

void RecordSingleStart(SessionBlock& session) {
    SocketState& socket = session.Sockets[0];
    socket.Done = 0;
    socket.Active = 1;
    socket.SocketError = 0;
}

void PostStart(SessionBlock& session, const DeviceCommandRow& command) {
    worker::CopyDstSts(session, true);
    worker::SetTitle(session, command.title);
    worker::Post(session, 0, 2, 100, "%s", command.startText);
}

}  // namespace

uint32_t DeviceCommandStep(SessionBlock& session) {
    const DeviceCommandRow* command = FindCommand(session.State);
    if (!command) return QelOK;
    const bool english = English(session);
    SetButtonMask(session, 1);

    std::vector<uint8_t> payload;
    if (command->code == CMD_EXP_EPV) payload = SerialPayload(session);
    std::array<uint8_t, kGangAnswerSize> answer{};
    const size_t answerSize = kGang ? kGangAnswerSize : kSingleAnswerSize;
    const uint32_t r =
        frame::RequestFixed(session, command->code, payload, std::span(answer.data(), answerSize));
    // A failed exchange is a communication failure whatever an earlier answer left in
    // WriterResult.
    if (r != QelOK) return ReportCommunicationFailure(session);

    const uint8_t status = session.WriterResult;
    if (status == 1) {
        if constexpr (kGang)
            RecordSocketStarts(session, answer);
        else
            RecordSingleStart(session);
        PostStart(session, *command);
        return QelOK;
    }
    if constexpr (kGang) {
        worker::ReportFailure(session, status, session.DstSts,
                              messages::FixedText(messages::Fixed::EpvFailureTitle, english),
                              messages::WriterErrorText(status, english));
        return status;
    } else {
        // The single writer's refusal ends the command but not as a step failure.
        worker::ReportFailure(session, status, session.DstSts,
                              messages::FixedText(messages::Fixed::ErrorNoticeTitle, english),
                              messages::WriterErrorText(status, english));
        return QelOK;
    }
}

}  // namespace qel::ops
