/*
 * Pulls the writer's stored-file lists and stored files into the session block over the framed
 * link. Each pull sends a request and reads a fixed status answer, then pulls its items and
 * finishes with a closing answer. WriterResult carries the writer's verdict: 1 after a full pull,
 * otherwise an error item's code or the refused status. The returned value is a link failure or
 * QelERR_BAD_LENGTH. PullBlocks serves both the parameter and setting pulls, and PullPrm chooses
 * the parameter file by a four-byte number.
 */
#include "transfers/stored_files.h"

#include <array>
#include <cstring>
#include <vector>

#include "devctl/variant.h"
#include "session/exchange.h"
#include "transfers/records.h"

namespace qel::transfers {
namespace {

constexpr size_t kListAnswerSize = 7;
constexpr size_t kStatusAnswerSize = 6;
constexpr size_t kClosingAnswerSize = 5;
// After its header, each list item is copied whole into one PrmListEntry.
constexpr size_t kPrmItemTail = sizeof(PrmListEntry);  // payload 36 + checksum 2
constexpr size_t kSetItemSize = 70;                    // header, 65-byte payload, checksum
// Only this many bytes after the header are copied into a SetListEntry.
constexpr size_t kSetItemPayload = 65;                 // the entry's last bytes stay zero
constexpr uint32_t kFileBlocks = QelFILE_IMAGE_SIZE / QelIMAGE_BLOCK;

// Reads the short answer that closes a multi-item pull; only its link result is used.
uint32_t ReadClosingAnswer(SessionBlock& session) {
    uint8_t closing[kClosingAnswerSize];
    return frame::PullFixed(session, closing);
}

// A slot counts as in use unless its second name starts with a blank or NUL.
bool SlotInUse(const SetListEntry& entry) {
    return entry.SecondName[0] != ' ' && entry.SecondName[0] != '\0';
}

// Pulls the 32 blocks of a stored file. An error item puts its code in WriterResult and ends
// the pull (nothing is copied); any other item that is not a full block is a link failure.
PullResult PullBlocks(SessionBlock& session, uint8_t status, std::span<uint8_t> destination,
                      bool announceSetting) {
    // Blocks collect in a scratch buffer and reach the destination only after the closing answer,
    // so a failed or refused pull leaves the destination as it was.
    std::vector<uint8_t> file(QelFILE_IMAGE_SIZE);
    std::array<uint8_t, frame::kDataFrameSize> item{};
    for (uint32_t block = 0; block < kFileBlocks; ++block) {
        // Progress is three per block: block 10 shows 30 %.
        if (announceSetting)
            PostProgress(session, "Setting File Upload ...", "SET File Upload Command ...",
                         3 * block);
        size_t size = 0;
        // The request's status is returned unchanged alongside the link code.
        if (uint32_t r = frame::PullVariable(session, item, size)) return {r, status};
        if (frame::IsErrorItem(std::span(item.data(), size))) {
            session.WriterResult = frame::PayloadByte(std::span(item.data(), size), 0);
            return {QelOK, status};
        }
        // Any payload length other than QelIMAGE_BLOCK is reported as a short read.
        if (frame::PayloadLength(item) != QelIMAGE_BLOCK) return {QelERR_SHORT_READ, status};
        std::memcpy(file.data() + block * QelIMAGE_BLOCK, item.data() + frame::kHeaderSize,
                    QelIMAGE_BLOCK);
    }
    if (uint32_t r = ReadClosingAnswer(session)) return {r, status};
    std::memcpy(destination.data(), file.data(), QelFILE_IMAGE_SIZE);
    // 1 marks a complete pull, which PullPrm checks before it records the lengths.
    session.WriterResult = 1;
    return {QelOK, status};
}

// Sends a pulled-file request and reads its status answer.
PullResult RequestFile(SessionBlock& session, uint8_t code, std::span<const uint8_t> payload) {
    uint8_t answer[kStatusAnswerSize];
    frame::SendRequest(session, code, payload);
    // An unread answer leaves status 1, so callers must test link before status.
    if (uint32_t r = frame::ReadFixed(session, answer)) return {r, 1};
    // The status is the first byte after the answer's header.
    return {QelOK, answer[frame::kHeaderSize]};
}

PullResult PullPrm(SessionBlock& session, std::span<const uint8_t, 4> number, uint8_t missing) {
    PullResult request = RequestFile(session, CMD_PRM_UPLOAD, number);
    if (request.link) return request;
    if (request.status != 1) {
        // 16 (CRC error) or the "no such file" code end it; so does any other refusal, which
        // would otherwise leave the link waiting for items the writer never sends.
        (void)missing;
        session.WriterResult = request.status;
        return request;
    }
    PullResult result = PullBlocks(session, request.status,
                                   std::span(session.Parameters.Image, QelFILE_IMAGE_SIZE), false);
    // Both conditions are needed: an error item returns link 0 but leaves WriterResult at the
    // writer's code.
    if (result.link == QelOK && session.WriterResult == 1) {
        session.Parameters.ImageLength = QelFILE_IMAGE_SIZE;
        session.ParameterLength = QelFILE_IMAGE_SIZE;
    }
    return result;
}

}  // namespace

uint32_t PullPrmList(SessionBlock& session) {
    uint8_t answer[kListAnswerSize];
    if (uint32_t r = frame::RequestFixed(session, CMD_PRM_LIST, {}, answer)) return r;
    // Any WriterResult other than 1 after the request ends the pull with QelOK and leaves PrmCount
    // and PrmList untouched.
    if (session.WriterResult != 1) return QelOK;
    // The entry count is byte 4 of the list answer.
    const uint32_t count = answer[4];
    session.PrmCount = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t header[frame::kHeaderSize];
        // One CMD_NEXT per entry. The header is read on its own first to tell an error item from
        // an entry.
        frame::SendRequest(session, CMD_NEXT);
        if (uint32_t r = frame::ReadFixed(session, header)) return r;
        if (frame::IsErrorItem(header)) {
            // An error item has three more bytes, and the first is the writer's code.
            uint8_t rest[3];
            if (uint32_t r = frame::ReadFixed(session, rest)) return r;
            session.WriterResult = rest[0];
            return QelOK;
        }
        uint8_t entry[kPrmItemTail];
        if (uint32_t r = frame::ReadFixed(session, entry)) return r;
        // Entries beyond the list's capacity are pulled (the writer expects it) but not kept.
        if (i < QelPRM_LIST_SIZE) {
            std::memcpy(&session.PrmList[i], entry, sizeof entry);
            session.PrmCount = i + 1;
        }
    }
    // An empty list gets no closing answer.
    if (count != 0)
        if (uint32_t r = ReadClosingAnswer(session)) return r;
    session.WriterResult = 1;
    // An oversized list still completes with WriterResult 1, but the call returns
    // QelERR_BAD_LENGTH and PrmCount stays at the capacity.
    return count > QelPRM_LIST_SIZE ? QelERR_BAD_LENGTH : QelOK;
}

uint32_t PullSetList(SessionBlock& session) {
    uint8_t answer[kStatusAnswerSize];
    if (uint32_t r = frame::RequestFixed(session, CMD_SET_LIST, {}, answer)) return r;
    if (session.WriterResult != 1) return QelOK;
    session.SetCount = 0;
    // Unlike the parameter list, QelSET_SLOTS items are always pulled, each either a fixed item or
    // an error item.
    for (uint32_t slot = 0; slot < QelSET_SLOTS; ++slot) {
        uint8_t item[kSetItemSize];
        uint8_t writerError = 0;
        if (uint32_t r = frame::PullFixedOrError(session, item, writerError)) return r;
        if (writerError) {
            session.WriterResult = writerError;
            return QelOK;
        }
        std::memcpy(&session.SetList[slot], item + frame::kHeaderSize, kSetItemPayload);
        if (SlotInUse(session.SetList[slot])) ++session.SetCount;
    }
    if (uint32_t r = ReadClosingAnswer(session)) return r;
    session.WriterResult = 1;
    return QelOK;
}

PullResult PullSetting(SessionBlock& session) {
    // Set first so that the early returns for status 6 and 16 leave it at 1; callers see those
    // codes only in the returned status.
    session.WriterResult = 1;
    const bool selected = session.SetUploadSelected != 0;
    const uint8_t slot[] = {selected ? session.SelectedSetNumber
                                     : uint8_t(session.DefaultSetNumber)};
    PullResult request = RequestFile(session, CMD_SET_UPLOAD, slot);
    if (request.link || request.status == 6 || request.status == 16) return request;
    if (request.status != 1) {
        session.WriterResult = request.status;
        return request;
    }
    // The selected-slot upload and the default-slot pull fill different buffers, so one never
    // overwrites the other.
    uint8_t* destination = selected ? session.UploadedSetting : session.SettingImage;
    return PullBlocks(session, request.status, std::span(destination, QelFILE_IMAGE_SIZE), true);
}

PullResult PullPrmBySetting(SessionBlock& session) {
    std::array<uint8_t, 4> number;
    // The parameter file's number is read from the setting image, so a setting must have been
    // pulled into SettingImage first.
    std::memcpy(number.data(), session.SettingImage + 6, number.size());
    return PullPrm(session, number, 5);
}

PullResult PullPrmByListEntry(SessionBlock& session) {
    std::array<uint8_t, 4> number;
    if constexpr (kGang) {
        // The bound uses both PrmCount and the capacity, so an oversized count cannot index past
        // PrmList. The refusal comes back as a link code with status 1.
        if (session.SelectedPrmIndex >= std::min<uint32_t>(session.PrmCount, QelPRM_LIST_SIZE))
            return {QelERR_BAD_LENGTH, 1};
        std::memcpy(number.data(), session.PrmList[session.SelectedPrmIndex].Number, 4);
    } else {
        // On the single writer, the number is SelectedPrmNumber's four bytes as they lie in
        // memory.
        std::memcpy(number.data(), &session.SelectedPrmNumber, 4);
    }
    return PullPrm(session, number, kGang ? 6 : 5);
}

}  // namespace qel::transfers
