/*
 * Writes each request's inputs into the session block's fields: image download data with its CRC,
 * socket flags, serial-number plans, firmware, read, and parameter and setting transfers. The
 * pointer fields keep only the caller's buffer addresses.
 */
#include "request_inputs.h"

#include <algorithm>
#include <cstring>

#include "checksums.h"

namespace qel::commands {
namespace {

// The name frame of a download carries at most 255 characters.
constexpr size_t kMaxImageName = 255;

}  // namespace

void FillImageDownload(SessionBlock& session, const DownloadImage& image) {
    session.ImageLength = uint32_t(image.bytes.size());
    session.ImageStartAddress = image.start;
    session.ImageEndAddress = image.end;
    session.HexImageSum = image.checksum;
    session.ImageOption = image.security ? 1 : 0;
    session.ImageCrc = Crc32Bzip2(image.bytes);
    // The name field is zeroed first, so a name shorter than the previous download's leaves none
    // of its characters behind. A 300-character name sends only its first 255.
    std::memset(session.ImageFileName, 0, sizeof session.ImageFileName);
    std::memcpy(session.ImageFileName, image.fileName.data(),
                std::min(image.fileName.size(), kMaxImageName));
    std::memset(session.ImageTimestamp, 0, sizeof session.ImageTimestamp);
    std::memcpy(session.ImageTimestamp, image.timestamp.data(),
                std::min(image.timestamp.size(), sizeof session.ImageTimestamp));
    session.ImageBuffer = image.bytes.data();
}

void ChooseSockets(SessionBlock& session, const SocketSet& sockets) {
    // Each of the QelSOCKETS flags is rewritten, so sockets left out of the set are turned off.
    for (unsigned i = 0; i < QelSOCKETS; ++i) session.SocketEnabled[i] = sockets.test(i) ? 1 : 0;
}

void ArmSerialNumbers(SessionBlock& session, const SerialPlan& plan, bool gang) {
    session.SerialStart = plan.address;
    session.SerialKind = plan.size;
    if (!gang) {
        // The single writer takes one 32-bit value, so the higher bits of plan.start are dropped.
        session.SerialValue = uint32_t(plan.start);
        return;
    }
    // First word high, second word low: the writer stores the low SIZE bytes of the pair.
    for (unsigned i = 0; i < QelSOCKETS; ++i) {
        // For example, 0x0000000112345678 is stored as word 0 = 0x00000001 and word 1 =
        // 0x12345678.
        const uint64_t value = SocketSerial(plan, i);
        session.SocketSerials[i][0] = uint32_t(value >> 32);
        session.SocketSerials[i][1] = uint32_t(value);
    }
}

void FillFirmware(SessionBlock& session, std::span<uint8_t> image, uint32_t target) {
    session.FirmwareImage = image.data();
    session.FirmwareLength = uint32_t(image.size());
    session.FirmwareTarget = target;
    // Cleared so that a status read after the update is not one left by an earlier request.
    session.WriterResult = 0;
}

void FillRead(SessionBlock& session, unsigned socket, uint32_t length) {
    session.ReadSocket = uint8_t(socket);
    session.ReadLength = length;
}

void FillPrmSend(SessionBlock& session, const ParameterRecord& record) {
    std::memcpy(&session.Parameters, &record, sizeof session.Parameters);
    session.ParameterLength = record.ImageLength;
}

void FillSetSend(SessionBlock& session, std::span<const uint8_t> image, unsigned slot) {
    // At most the setting image's size is copied. A shorter image leaves the rest of the previous
    // content in place.
    std::copy_n(image.begin(), std::min(image.size(), sizeof session.SettingImage),
                session.SettingImage);
    session.ActiveSetNumber = uint8_t(slot);
}

void FillSetUpload(SessionBlock& session, unsigned slot) {
    session.SelectedSetNumber = uint8_t(slot);
}

void FillSetDelete(SessionBlock& session, unsigned slot, uint32_t mode) {
    session.DeleteMode = mode;
    session.DeleteSetNumber = uint8_t(slot);
}

void FillDefaultSet(SessionBlock& session, unsigned slot) {
    session.DefaultSetNumber = slot;
}

}  // namespace qel::commands
