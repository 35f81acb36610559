// Device commands (blank check .. signature, serial-number EPV), the progress poll and the
// read-back of a target.
#include <algorithm>

#include "answers.h"
#include "devctl/qel.h"
#include "model.h"
#include "sim/bytes.h"
#include "writer_codes.h"

namespace sim {
namespace {

// Minimum set-up lengths. Gang is address 4 + size 1 + eight sockets of 8 bytes = 69. The single
// short form is 4 + 1 + one 4-byte value = 9. The single pair form is 4 + 1 + two words = 13.
constexpr size_t kGangSerialPayload = 69;
constexpr size_t kSingleShortSerialPayload = 9;
constexpr size_t kSinglePairSerialPayload = 13;
// Data size of every read-back frame and of the end frame; a range's last data block is padded
// with 0xFF.
constexpr size_t kReadBlock = 512;

// The serial-number set-up of the serial-number EPV, per socket. Each socket's two words form
// one 64-bit value (first word high); the writer takes its low `size` bytes.
std::optional<std::array<std::optional<SerialNumber>, 8>> ParseSerials(
    std::span<const uint8_t> payload, Variant variant) {
    bool gang = variant == Variant::Gang;
    if (payload.size() < (gang ? kGangSerialPayload : kSingleShortSerialPayload)) {
        return std::nullopt;
    }
    ByteReader in(payload);
    uint32_t address = *in.be32();
    uint8_t size = *in.u8();
    std::array<std::optional<SerialNumber>, 8> serials;
    // A single-writer payload of 9 to 12 bytes carries one 32-bit value; 13 bytes or more are read
    // as a high word and a low word.
    if (!gang && payload.size() < kSinglePairSerialPayload) {
        serials[0] = SerialNumber{address, size, *in.be32()};
        return serials;
    }
    for (int socket = 0; socket < SocketCount(variant); ++socket) {
        uint64_t high = *in.be32();
        uint64_t low = *in.be32();
        // Example: words 0x00000001 and 0x00000002 give the value 0x0000000100000002.
        serials[size_t(socket)] = SerialNumber{address, size, high << 32 | low};
    }
    return serials;
}

// A run over an unusable range has nothing to count.
SettingFacts EmptyRange() {
    // Value-initialised facts, handed to PlanFailingRun for a run that fails before any phase
    // touches the target.
    return SettingFacts{};
}

// On success the end frame holds 512 zero bytes; on failure it holds kReadTargetError and the
// failure code in its first two bytes.
std::vector<uint8_t> ReadEndFrame(uint8_t code) {
    std::vector<uint8_t> payload(kReadBlock, 0);
    if (code != 0) {
        payload[0] = status::kReadTargetError;
        payload[1] = code;
    }
    return EncodeFrame(CMD_END, payload);
}

}  // namespace

std::vector<uint8_t> WriterModel::OnDeviceCommand(const Request& request) {
    const uint8_t code = request.head;
    const DeviceCommand* device = FindDeviceCommand(code);
    auto refuse = [&](uint8_t writerStatus) { return Refusal(code, writerStatus, variant_); };
    // The checks run in this order. A busy writer is refused before an injected fault is consumed,
    // and a missing setting is refused before a missing parameter file or image.
    if (Busy()) return refuse(status::kBusy);
    if (auto fault = TakeWriterFault(code, 0)) return refuse(*fault);
    auto setting = DefaultSetting();
    if (!setting) return refuse(status::kNoDefaultSetting);
    if (!nand_.ParameterFile(setting->prmNumber)) return refuse(status::kNoPrm);
    // Gang writers take the image from the default slot; the single writer always takes it from
    // slot 1.
    const StoredImage* image = nand_.Image(IsGang() ? *nand_.DefaultSlot() : 1);
    if (device->needsImage && !image) return refuse(status::kNoImage);
    std::array<std::optional<SerialNumber>, 8> serials;
    // Only serial-number EPV reads a payload; a payload that does not parse is refused as an
    // unknown command.
    if (code == CMD_EXP_EPV) {
        auto parsed = ParseSerials(request.payload, variant_);
        if (!parsed) return refuse(status::kUnknownCommand);
        serials = *parsed;
    }

    auto now = Now();
    LogCounters log = nand_.Log();
    // Sized for eight sockets on either variant, but only the gang answer sends it.
    std::vector<uint8_t> socketBytes(kGangSockets, 0);
    for (int socket = 1; socket <= Sockets(); ++socket) {
        auto& run = runs_[size_t(socket - 1)];
        // Each socket's previous run is dropped first, so no stale run survives a new command and
        // a skipped unusable socket keeps none.
        run.reset();
        if (!SocketUsable(socket)) continue;
        const auto& serial = serials[size_t(socket - 1)];
        const TargetFault* fault = FindTargetFault(socket, code);
        uint16_t answerCode = 0;
        // Failure codes are chosen in this order: an unusable range, then a target fault meant for
        // the answer, then a serial number that does not fit.
        if (!RangeUsable(*setting)) {
            answerCode = status::kTargetSettingOutOfRange;
        } else if (fault && fault->inAnswer) {
            answerCode = fault->code;
        } else if (serial && !SerialFits(*serial, *setting)) {
            answerCode = status::kTargetBadParameter;
        }
        // On a gang writer, such a failure goes into the socket's answer byte instead of a run, so
        // the socket is neither run nor counted.
        if (answerCode != 0 && IsGang()) {
            socketBytes[size_t(socket - 1)] = uint8_t(answerCode);
            continue;
        }
        socketBytes[size_t(socket - 1)] = status::kOk;
        if (answerCode != 0) {
            // The single writer's answer has no socket byte: its first poll tells the code.
            run = PlanFailingRun(code, answerCode, 0.0, EmptyRange(), now, speed_);
        } else if (fault) {
            // A target fault not carried in the answer fails through a planned run over the real
            // setting; RunDeviceCommand is not called, so the target stays untouched.
            run = PlanFailingRun(code, fault->code, 0.5, *setting, now, speed_);
        } else {
            std::span<const uint8_t> data;
            if (image) data = image->data;
            // The target's flash and flags change here and now; PlanRun only spreads the outcome
            // over time for the progress poll.
            auto outcome = RunDeviceCommand(code, targets_[size_t(socket - 1)],
                                            OperationInput{*setting, data, serial});
            run = PlanRun(code, outcome, *setting, now, speed_);
        }
        // Counts go into a local copy of the log, which is stored once after the loop.
        CountResult(code, *run, log);
    }
    // A log that cannot be written keeps its old counts; the programming itself went on.
    if (device->counted) (void)nand_.StoreLog(log);
    // The single answer is a bare OK status, so per-socket outcomes reach the host only through
    // the progress poll.
    if (!IsGang()) return StatusAnswer(code, status::kOk);
    return StatusAnswer(code, status::kOk, socketBytes);
}

std::vector<uint8_t> WriterModel::OnProgress(const Request& request) {
    if (auto fault = TakeWriterFault(CMD_PROGRESS, 0)) return StatusAnswer(CMD_PROGRESS, *fault);
    // The single writer ignores the payload and reports socket 1; a gang request must name socket
    // 1..8 in exactly one byte.
    if (!IsGang()) return ProgressAnswer(1);
    if (request.payload.size() != 1 || request.payload[0] < 1 ||
        request.payload[0] > kGangSockets) {
        return StatusAnswer(CMD_PROGRESS, status::kUnknownCommand);
    }
    return ProgressAnswer(request.payload[0]);
}

// Layout: count (BE32), finished, command, security result, status (BE16), device checksum
// (BE16), two zero bytes, signature (17 or 27 bytes as byte 82 of the default setting says).
std::vector<uint8_t> WriterModel::ProgressAnswer(int socket) const {
    auto setting = DefaultSetting();
    size_t signatureLength = setting ? setting->signatureLength : 17;
    // For a usable socket with no run, the answer is count 0, finished, with status
    // kStatusWorking.
    RunProgress progress{0, true, kStatusWorking};
    const auto& run = runs_[size_t(socket - 1)];
    uint8_t command = 0;
    uint8_t security = 0;
    uint16_t checksum = 0;
    std::vector<uint8_t> signature;
    if (!SocketUsable(socket)) {
        // No working socket unit answers: the writer reports a time-out for it.
        progress = RunProgress{0, true, status::kTargetTimeout};
    } else if (run) {
        progress = ProgressAt(*run, Now());
        command = run->command;
        // Security result, checksum and signature are shown only for a finished run that ended
        // with kStatusAck; otherwise they stay zero.
        if (progress.finished && progress.status == kStatusAck) {
            security = run->securityResult;
            checksum = run->checksum;
            if (command == CMD_SIGNATURE) signature = run->signature;
        }
    }
    ByteWriter payload;
    payload.be32(progress.count).u8(progress.finished ? 1 : 0).u8(command).u8(security);
    payload.be16(progress.status).be16(checksum).be16(0);
    // The signature is padded or cut to the setting's length (17 without a default setting), so
    // every answer under one setting has the same length.
    signature.resize(signatureLength, 0);
    payload.bytes(signature);
    return EncodeFrame(CMD_PROGRESS, payload.take());
}

std::vector<uint8_t> WriterModel::OnReadBack(const Request& request) {
    auto refuse = [&](uint8_t writerStatus) { return Refusal(CMD_READ, writerStatus, variant_); };
    int socket = 1;
    if (IsGang()) {
        // Gang read-back needs one socket byte in 1..8; the single writer always reads socket 1.
        if (request.payload.size() != 1) return refuse(status::kUnknownCommand);
        socket = request.payload[0];
        if (socket < 1 || socket > kGangSockets) return refuse(status::kUnknownCommand);
    }
    if (Busy()) return refuse(status::kBusy);
    if (auto fault = TakeWriterFault(CMD_READ, 0)) return refuse(*fault);
    auto setting = DefaultSetting();
    if (!setting) return refuse(status::kNoDefaultSetting);

    // The answer is one buffer of several frames: an OK status, the data blocks, then the end
    // frame.
    auto answer = StatusAnswer(CMD_READ, status::kOk);
    auto append = [&](const std::vector<uint8_t>& frame) {
        answer.insert(answer.end(), frame.begin(), frame.end());
    };
    const TargetFault* fault = FindTargetFault(socket, CMD_READ);
    Target& target = targets_[size_t(socket - 1)];
    // The failure checks run in this order: unusable socket, target fault, unusable range, read
    // protection. The first one that applies becomes the end frame's code.
    uint8_t failure = 0;
    if (!SocketUsable(socket)) {
        failure = status::kTargetTimeout;
    } else if (fault) {
        failure = uint8_t(fault->code);
    } else if (!RangeUsable(*setting)) {
        failure = status::kTargetSettingOutOfRange;
    } else if (target.protection.read) {
        failure = 16;  // prohibited by the security flags
    }
    // Example: a 0x1000-byte range gives eight 512-byte CMD_READ frames. A 0x300-byte range gives
    // two, the second one padded with 0xFF after 0x100 bytes.
    if (failure == 0) {
        auto flash = target.Range(setting->rangeStart, setting->rangeEnd);
        for (size_t offset = 0; offset < flash.size(); offset += kReadBlock) {
            std::vector<uint8_t> block(kReadBlock, 0xFF);
            size_t n = std::min(kReadBlock, flash.size() - offset);
            std::copy_n(flash.begin() + long(offset), n, block.begin());
            append(EncodeFrame(CMD_READ, block));
        }
    }
    // The end frame is always appended, so a failing socket still yields the OK status followed
    // directly by an end frame that carries the code.
    append(ReadEndFrame(failure));
    return answer;
}

}  // namespace sim
