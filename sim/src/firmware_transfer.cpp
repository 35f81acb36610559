// Firmware update of the writer (0x02) or of the gang writer's socket units (0x2C): every
// frame, data frames and end request included, is answered.
#include "answers.h"
#include "devctl/qel.h"
#include "model.h"
#include "writer_codes.h"

namespace sim {
namespace {

// Every firmware data frame must carry exactly this many bytes; any other size fails the transfer
// as a CRC error.
constexpr size_t kBlock = 512;
// Status answered to an end request when no data frame was taken.
constexpr uint8_t kFirmwareError = 15;

}  // namespace

// Socket-unit updates answer with a byte per socket (1 for a unit that takes part).
std::vector<uint8_t> WriterModel::FirmwareAnswer(uint8_t head, uint8_t status, bool units) const {
    // Writer updates get the plain status answer. Socket-unit updates add one byte per gang
    // socket. The loop stops at once when the status is not OK, so every socket byte then stays 0.
    if (!units) return StatusAnswer(head, status);
    std::vector<uint8_t> sockets(kGangSockets, 0);
    for (int socket = 1; socket <= kGangSockets && status == status::kOk; ++socket) {
        sockets[size_t(socket - 1)] = SocketUsable(socket) ? status::kOk : 0;
    }
    return StatusAnswer(head, status, sockets);
}

std::vector<uint8_t> WriterModel::OnFirmwareUpdate(const Request& request) {
    // One handler serves both update requests, and the head decides which answer shape is used.
    bool units = request.head == CMD_SOCKET_FIRM_UPDATE;
    // A fault for frame 0 refuses the request itself, and no push is started.
    if (auto code = TakeWriterFault(request.head, 0))
        return FirmwareAnswer(request.head, *code, units);
    Push push;
    push.command = request.head;
    return StartPush(std::move(push), FirmwareAnswer(request.head, status::kOk, units));
}

std::vector<uint8_t> WriterModel::OnFirmwareFrame(const Request& request) {
    bool firmware =
        push_ && (push_->command == CMD_FIRM_UPDATE || push_->command == CMD_SOCKET_FIRM_UPDATE);
    if (!firmware) return StatusAnswer(CMD_DATA_FIRMWARE, status::kUnknownCommand);
    Push& push = *push_;
    bool units = push.command == CMD_SOCKET_FIRM_UPDATE;
    // Frames are counted from 1, so a writer fault set for frame N fires on the Nth data frame.
    ++push.frames;
    if (auto code = TakeWriterFault(push.command, push.frames)) push.failure = *code;
    // An injected CRC error is only taken on the first data frame.
    if (push.failure == 0 && push.frames == 1 && TakeCrcError()) push.failure = status::kCrcError;
    if (push.failure == 0 && request.payload.size() != kBlock) push.failure = status::kCrcError;
    // Checked before appending, so the kept data never exceeds kMaxImageSize. If the data already
    // holds kMaxImageSize minus 256 bytes, the next 512-byte frame fails.
    if (push.failure == 0 && push.data.size() + kBlock > kMaxImageSize) {
        push.failure = status::kImageTooLarge;
    }
    // Once the transfer has failed, every later frame is answered with the same failure and its
    // bytes are not kept.
    if (push.failure != 0) return FirmwareAnswer(CMD_DATA_FIRMWARE, push.failure, units);
    push.data.insert(push.data.end(), request.payload.begin(), request.payload.end());
    return FirmwareAnswer(CMD_DATA_FIRMWARE, status::kOk, units);
}

std::vector<uint8_t> WriterModel::EndFirmwareUpdate() {
    Push& push = *push_;
    bool units = push.command == CMD_SOCKET_FIRM_UPDATE;
    if (push.failure != 0) return FirmwareAnswer(CMD_END, push.failure, units);
    if (push.data.empty()) return FirmwareAnswer(CMD_END, kFirmwareError, units);
    // A result from StoreFirmware that tests true counts as a failed write, and the versions are
    // left alone.
    if (nand_.StoreFirmware(units ? "sockets" : "writer", push.data)) {
        return FirmwareAnswer(CMD_END, status::kNandProgramDefect, units);
    }
    // The new firmware is the release: its versions replace the old ones.
    Versions updated = versions_;
    Versions release = ReleaseVersions();
    if (units) {
        updated.sockets = release.sockets;
    } else {
        updated.writer = release.writer;
        updated.build = release.build;
    }
    // versions_ changes only after the new versions are stored, so memory and storage agree.
    if (nand_.StoreVersions(updated))
        return FirmwareAnswer(CMD_END, status::kNandProgramDefect, units);
    versions_ = updated;
    return FirmwareAnswer(CMD_END, status::kOk, units);
}

}  // namespace sim
