/*
 * Derives a read-back's inputs from the session's setting image: whether read is offered, and the
 * range from its start and end fields. It also turns one socket's read buffer into file text
 * through SRecordText.
 */
#include "read_back.h"

#include <algorithm>
#include <filesystem>
#include <span>

#include "session_facts.h"
#include "setup/setting_layout.h"
#include "srecord_writer.h"

namespace qel::commands {
namespace {

namespace set = qel::setup::set;

}  // namespace

std::string ReadBackPath(const std::string& chosen, unsigned socket, bool gang) {
    if (!gang) return chosen;
    const std::filesystem::path path(chosen);
    // Only the stem gains the number, so "dir/out" with socket 3 gives "dir/out3" in the same
    // folder.
    const std::string name =
        path.stem().string() + std::to_string(socket) + path.extension().string();
    return (path.parent_path() / name).string();
}

bool ReadOffered(const SessionBlock& session) {
    return session.SettingImage[set::kReadProtectionCapability] != 0;
}

ReadRange ReadRangeOf(const SessionBlock& session) {
    ReadRange range;
    range.start = ImageLe32(session.SettingImage, set::kRangeStart);
    // The end address is inclusive, so an end of 0xFFFF gives length 0x10000. Widening to 64 bits
    // first keeps an end of 0xFFFFFFFF from wrapping to 0.
    range.length = uint64_t(ImageLe32(session.SettingImage, set::kRangeEnd)) + 1;
    return range;
}

std::string ReadBackText(const uint8_t* readBuffer, const ReadRange& range) {
    if (!readBuffer) return {};
    const auto length = uint32_t(std::min<uint64_t>(range.length, QelREAD_BUFFER_SIZE));
    return SRecordText(std::span(readBuffer, length), range.start, length);
}

}  // namespace qel::commands
