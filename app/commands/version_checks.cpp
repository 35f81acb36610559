/*
 * Compares the writer's and the sockets' firmware versions, packed as major × 256 + minor, against
 * fixed limits. CheckGangVersions looks at every fitted socket and stops at the first version that
 * differs from the earlier ones. It reports an old version only when all of them agree.
 * NeedsTemplateFirmware reads the same per-socket versions, but only for images above the size
 * limit.
 */
#include "version_checks.h"

#include <optional>

#include "session_facts.h"

namespace qel::commands {
namespace {

constexpr uint32_t kGangWriterOldestCurrent = 0x0102;
constexpr uint32_t kSocketOldestCurrent = 0x0202;
constexpr uint32_t kSingleWriterOldestCurrent = 0x0203;
constexpr uint32_t kTemplateVersionLimit = 0x0203;
constexpr uint32_t kTemplateSizeLimit = 0xE000;

}  // namespace

uint32_t VersionValue(uint8_t major, uint8_t minor) {
    // For example, major 2 and minor 3 give 0x0203 = 515, so versions order numerically.
    return uint32_t(major) << 8 | minor;
}

uint32_t WriterVersionValue(const SessionBlock& session) {
    return session.StartInfoValue;
}

GangVersionCheck CheckGangVersions(const SessionBlock& session) {
    GangVersionCheck check;
    check.writerFirmwareOld = WriterVersionValue(session) < kGangWriterOldestCurrent;
    std::optional<uint32_t> seen;
    // All QelSOCKETS slots are scanned whatever the writer's socket count; unfitted slots are
    // skipped.
    for (unsigned i = 0; i < QelSOCKETS; ++i) {
        const SocketVersion version = SocketVersionOf(session, i);
        if (!version.fitted) continue;
        const uint32_t value = VersionValue(version.major, version.minor);
        if (seen && *seen != value) {
            check.sockets = SocketVersionCheck::kDiffering;
            // Returns at the first difference, so kOld is never tested once versions differ.
            return check;
        }
        seen = value;
    }
    // With no fitted socket, seen stays empty and the result stays kOk.
    if (seen && *seen < kSocketOldestCurrent) check.sockets = SocketVersionCheck::kOld;
    return check;
}

bool NeedsTemplateFirmware(const SessionBlock& session, unsigned sockets, uint32_t imageSize) {
    // An image of exactly 0xE000 bytes does not need the template.
    if (imageSize <= kTemplateSizeLimit) return false;
    for (unsigned i = 0; i < sockets && i < QelSOCKETS; ++i) {
        const SocketVersion v = SocketVersionOf(session, i);
        // Faulty sockets are ignored; version 2.03 itself still needs the template because the
        // test is <=.
        if (v.fitted && !v.fault && VersionValue(v.major, v.minor) <= kTemplateVersionLimit)
            return true;
    }
    return false;
}

bool SingleWriterFirmwareOld(const SessionBlock& session) {
    return WriterVersionValue(session) < kSingleWriterOldestCurrent;
}

}  // namespace qel::commands
