// Parameter and setting files: lists, downloads (pushed 512-byte frames), uploads (pulled
// 512-byte items), the default slot and slot deletion.
#include <algorithm>
#include <memory>

#include "answers.h"
#include "devctl/qel.h"
#include "model.h"
#include "sim/bytes.h"
#include "writer_codes.h"

namespace sim {
namespace {

constexpr size_t kBlock = 512;
// Number of blocks in a full image. OnFileFrame refuses frames past it, and both uploads pull this
// many items; e.g. a 16384-byte image gives 32.
constexpr uint32_t kFileBlocks = kFileImageSize / kBlock;
constexpr size_t kNameField = 32;
// A setting-list item is 65 bytes: slot, first name (32), two unused bytes, and the second
// name cut to the 30 bytes that remain.
constexpr size_t kSecondNameField = 30;

// 512-byte items of a stored file, padded with zeros to the 16384-byte image.
std::function<std::vector<uint8_t>(size_t)> FileItems(uint8_t head, std::vector<uint8_t> file) {
    // Padding (or cutting) to the full image lets every index below kFileBlocks take a whole
    // 512-byte subspan; index 1 gives bytes 512 to 1023.
    file.resize(kFileImageSize, 0);
    // Held by shared pointer so every copy of the returned function shares the one image, which
    // lives as long as any copy does.
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(file));
    return [head, shared](size_t index) {
        return EncodeFrame(head, std::span(*shared).subspan(index * kBlock, kBlock));
    };
}

// Up to `size` bytes at `offset`; fewer (or none) where the file is shorter.
std::span<const uint8_t> Field(const std::vector<uint8_t>& file, size_t offset, size_t size) {
    if (offset >= file.size()) return {};
    // E.g. a 40-byte file with offset 16 and size 32 returns only the 24 bytes from 16 to 39.
    return std::span(file).subspan(offset, std::min(size, file.size() - offset));
}

// A name field: the text up to its terminator, always terminated within the field.
std::vector<uint8_t> NameField(std::span<const uint8_t> raw, size_t size = kNameField) {
    std::vector<uint8_t> field(size, 0);
    auto end = std::find(raw.begin(), raw.end(), 0);
    // Capped one below the field size so the last byte stays zero: a name filling all 32 raw bytes
    // keeps 31 characters, or 29 in the 30-byte field.
    size_t length = std::min<size_t>(size_t(end - raw.begin()), size - 1);
    std::copy_n(raw.begin(), length, field.begin());
    return field;
}

// Needs exactly one payload byte naming a valid slot; anything else gives nullopt, which every
// caller answers with kNoSetting.
std::optional<int> SlotOf(const Request& request) {
    if (request.payload.size() != 1 || !ValidSlot(request.payload[0])) return std::nullopt;
    return request.payload[0];
}

// The four payload bytes are copied as they stand; any other length gives nullopt, which the
// callers refuse as an unknown command.
std::optional<PrmNumber> NumberOf(const Request& request) {
    if (request.payload.size() != 4) return std::nullopt;
    PrmNumber number;
    std::copy_n(request.payload.begin(), 4, number.begin());
    return number;
}

}  // namespace

// An injected writer fault for the command is taken before the store is read. Otherwise each entry
// is the file number followed by the name field at offset 16 of its image.
std::vector<uint8_t> WriterModel::OnPrmList(const Request&) {
    if (auto code = TakeWriterFault(CMD_PRM_LIST, 0)) return Refusal(CMD_PRM_LIST, *code, variant_);
    std::vector<std::vector<uint8_t>> entries;
    for (const auto& [number, image] : nand_.ParameterFiles()) {
        ByteWriter entry;
        entry.bytes(number).bytes(NameField(Field(image, 16, kNameField)));
        entries.push_back(entry.take());
    }
    const uint8_t count[] = {uint8_t(entries.size())};
    auto first = StatusAnswer(CMD_PRM_LIST, status::kOk, count);
    if (entries.empty()) return first;  // nothing to pull, not even a closing answer
    // The lambda holds its own copy of the entries, so pulled items stay valid after this handler
    // returns.
    return StartPull(
        CMD_PRM_LIST, entries.size(),
        [entries](size_t index) { return EncodeFrame(CMD_PRM_LIST, entries[index]); },
        EmptyAnswer(CMD_PRM_LIST), first);
}

// Checks run in this order: payload shape, injected fault, number already stored, store full. A
// malformed number is refused before any fault is taken.
std::vector<uint8_t> WriterModel::OnPrmDownload(const Request& request) {
    auto number = NumberOf(request);
    if (!number) return Refusal(CMD_PRM_DOWNLOAD, status::kUnknownCommand, variant_);
    if (auto code = TakeWriterFault(CMD_PRM_DOWNLOAD, 0)) {
        return Refusal(CMD_PRM_DOWNLOAD, *code, variant_);
    }
    // A number already stored is refused, so a download never replaces a stored parameter file.
    if (nand_.ParameterFile(*number)) {
        return Refusal(CMD_PRM_DOWNLOAD, status::kPrmAlreadyWritten, variant_);
    }
    if (nand_.ParameterFiles().size() >= kMaxParameterFiles) {
        return Refusal(CMD_PRM_DOWNLOAD, status::kNoRoom, variant_);
    }
    Push push;
    push.command = CMD_PRM_DOWNLOAD;
    push.number = *number;
    return StartPush(std::move(push), StatusAnswer(CMD_PRM_DOWNLOAD, status::kOk));
}

// Frames are taken only while a push runs and only under that push's data head; any other frame
// gets kUnknownCommand under its own head.
std::vector<uint8_t> WriterModel::OnFileFrame(const Request& request) {
    auto kind = CurrentPushKind();
    if (!kind || kind->dataHead != request.head) {
        return StatusAnswer(request.head, status::kUnknownCommand);
    }
    Push& push = *push_;
    // Frames are counted from 1 before any check, so frame faults see 1 for the first frame, while
    // command-level faults are asked with 0.
    ++push.frames;
    // An injected fault may replace an earlier failure; the checks below run only while no failure
    // is set.
    if (auto code = TakeWriterFault(push.command, push.frames)) push.failure = *code;
    if (push.failure == 0 && push.frames == 1 && TakeCrcError()) push.failure = status::kCrcError;
    if (push.failure == 0 && request.payload.size() != kBlock) push.failure = status::kCrcError;
    // Frame kFileBlocks + 1 fails with kNoRoom even when its data is good.
    if (push.failure == 0 && push.frames > kFileBlocks) push.failure = status::kNoRoom;
    // Once the push has failed, this frame and every later one answers a failure and adds no data.
    if (push.failure != 0) return StatusAnswer(request.head, push.failure);
    push.data.insert(push.data.end(), request.payload.begin(), request.payload.end());
    return StatusAnswer(request.head, status::kOk);
}

// The end answers of the file downloads carry no status: a transfer that failed, or a file that
// cannot be stored, leaves the stored file as it was and shows in the lists.
std::vector<uint8_t> WriterModel::EndPrmDownload() {
    // Stores whatever frames arrived, even fewer than kFileBlocks, as long as none failed. The
    // store's result is ignored, and the end answer is the same either way.
    if (push_->failure == 0 && !push_->data.empty()) {
        (void)nand_.StoreParameterFile(push_->number, std::move(push_->data));
    }
    return EmptyAnswer(CMD_END);
}

std::vector<uint8_t> WriterModel::EndSetDownload() {
    // A setting is stored only when exactly kFileBlocks frames arrived; e.g. 31 frames store
    // nothing.
    if (push_->failure == 0 && push_->data.size() == kFileImageSize) {
        (void)nand_.StoreSetting(push_->slot, std::move(push_->data));
    }
    return EmptyAnswer(CMD_END);
}

// Checks number shape, then injected fault, then presence. The upload pulls the whole padded image
// even when the stored file is shorter.
std::vector<uint8_t> WriterModel::OnPrmUpload(const Request& request) {
    auto number = NumberOf(request);
    if (!number) return Refusal(CMD_PRM_UPLOAD, status::kUnknownCommand, variant_);
    if (auto code = TakeWriterFault(CMD_PRM_UPLOAD, 0))
        return Refusal(CMD_PRM_UPLOAD, *code, variant_);
    const auto* file = nand_.ParameterFile(*number);
    if (!file) return Refusal(CMD_PRM_UPLOAD, status::kNoPrm, variant_);
    return StartPull(CMD_PRM_UPLOAD, kFileBlocks, FileItems(CMD_PRM_UPLOAD, *file),
                     EmptyAnswer(CMD_PRM_UPLOAD), StatusAnswer(CMD_PRM_UPLOAD, status::kOk));
}

// Unlike the parameter list, every slot from 1 to kSettingSlots gets an entry whether or not it
// holds a setting.
std::vector<uint8_t> WriterModel::OnSetList(const Request&) {
    if (auto code = TakeWriterFault(CMD_SET_LIST, 0)) return Refusal(CMD_SET_LIST, *code, variant_);
    std::vector<std::vector<uint8_t>> entries;
    for (int slot = 1; slot <= kSettingSlots; ++slot) {
        ByteWriter entry;
        entry.u8(uint8_t(slot));
        if (const auto* setting = nand_.Setting(slot)) {
            entry.bytes(NameField(Field(*setting, 48, kNameField))).fill(0, 2);
            entry.bytes(NameField(Field(*setting, 16, kNameField), kSecondNameField));
        } else {
            // An empty slot gets 64 zero bytes, so every entry is 65 bytes either way.
            entry.fill(0, kNameField + 2 + kSecondNameField);
        }
        entries.push_back(entry.take());
    }
    return StartPull(
        CMD_SET_LIST, entries.size(),
        [entries](size_t index) { return EncodeFrame(CMD_SET_LIST, entries[index]); },
        EmptyAnswer(CMD_SET_LIST), StatusAnswer(CMD_SET_LIST, status::kOk));
}

// Unlike the parameter download, the fault is taken before the payload is checked, a bad slot
// answers kNoSetting, and an occupied slot is not refused here.
std::vector<uint8_t> WriterModel::OnSetDownload(const Request& request) {
    if (auto code = TakeWriterFault(CMD_SET_DOWNLOAD, 0)) {
        return Refusal(CMD_SET_DOWNLOAD, *code, variant_);
    }
    auto slot = SlotOf(request);
    if (!slot) return Refusal(CMD_SET_DOWNLOAD, status::kNoSetting, variant_);
    Push push;
    push.command = CMD_SET_DOWNLOAD;
    push.slot = *slot;
    return StartPush(std::move(push), StatusAnswer(CMD_SET_DOWNLOAD, status::kOk));
}

std::vector<uint8_t> WriterModel::OnSetUpload(const Request& request) {
    if (auto code = TakeWriterFault(CMD_SET_UPLOAD, 0))
        return Refusal(CMD_SET_UPLOAD, *code, variant_);
    auto slot = SlotOf(request);
    // Setting is only asked for a slot that SlotOf accepted; an invalid slot and an empty slot
    // both answer kNoSetting.
    const auto* setting = slot ? nand_.Setting(*slot) : nullptr;
    if (!setting) return Refusal(CMD_SET_UPLOAD, status::kNoSetting, variant_);
    return StartPull(CMD_SET_UPLOAD, kFileBlocks, FileItems(CMD_SET_UPLOAD, *setting),
                     EmptyAnswer(CMD_SET_UPLOAD), StatusAnswer(CMD_SET_UPLOAD, status::kOk));
}

// Its one payload byte is the default slot (0xFF: none); there is no status byte.
std::vector<uint8_t> WriterModel::OnDefaultGet(const Request&) {
    auto slot = nand_.DefaultSlot();
    const uint8_t payload[] = {slot ? uint8_t(*slot) : uint8_t(0xFF)};
    return EncodeFrame(CMD_SET_DEFAULT_GET, payload);
}

std::vector<uint8_t> WriterModel::OnDefaultSet(const Request& request) {
    if (auto code = TakeWriterFault(CMD_SET_DEFAULT_SET, 0)) {
        return StatusAnswer(CMD_SET_DEFAULT_SET, *code);
    }
    auto slot = SlotOf(request);
    if (!slot || !nand_.Setting(*slot))
        return StatusAnswer(CMD_SET_DEFAULT_SET, status::kNoSetting);
    // Choosing the current default again answers kAlreadyDefault and writes nothing.
    if (nand_.DefaultSlot() == slot)
        return StatusAnswer(CMD_SET_DEFAULT_SET, status::kAlreadyDefault);
    // A truthy result from the store is taken as a failed write and answered with
    // kNandProgramDefect.
    if (nand_.SetDefaultSlot(*slot)) {
        return StatusAnswer(CMD_SET_DEFAULT_SET, status::kNandProgramDefect);
    }
    return StatusAnswer(CMD_SET_DEFAULT_SET, status::kOk);
}

std::vector<uint8_t> WriterModel::OnSetDelete(const Request& request) {
    if (auto code = TakeWriterFault(CMD_SET_DELETE, 0)) return StatusAnswer(CMD_SET_DELETE, *code);
    auto slot = SlotOf(request);
    if (!slot || !nand_.Setting(*slot)) return StatusAnswer(CMD_SET_DELETE, status::kNoSetting);
    if (nand_.DeleteSetting(*slot)) return StatusAnswer(CMD_SET_DELETE, status::kNandProgramDefect);
    // The default goes with its setting; in the gang writer so does the slot's image.
    if (nand_.DefaultSlot() == slot) (void)nand_.SetDefaultSlot(std::nullopt);
    // The results of these follow-up deletes are ignored; the answer is kOk once the setting
    // itself is gone.
    if (IsGang()) (void)nand_.DeleteImage(*slot);
    return StatusAnswer(CMD_SET_DELETE, status::kOk);
}

}  // namespace sim
