/*
 * Finds the request that follows a finished one in a fixed table scanned from the top, where the
 * first row whose finished kind matches decides.
 */
#include "follow_ups.h"

namespace qel::commands {
namespace {

enum class When { kAlways, kStartButtonPressed };

struct FollowUpRow {
    RequestKind done;
    RequestKind next;
    When when;
};

constexpr FollowUpRow kFollowUps[] = {
    {RequestKind::kPrmSend, RequestKind::kStart, When::kAlways},
    {RequestKind::kSetSend, RequestKind::kStart, When::kAlways},
    {RequestKind::kSetDelete, RequestKind::kStart, When::kAlways},
    {RequestKind::kFirmware, RequestKind::kStart, When::kAlways},
    {RequestKind::kImageDownload, RequestKind::kImageInfo, When::kAlways},
    {RequestKind::kStoredChecksum, RequestKind::kImageUpload, When::kAlways},
    {RequestKind::kStartButton, RequestKind::kEpv, When::kStartButtonPressed},
};

}  // namespace

std::optional<RequestKind> FollowUpOf(RequestKind done, const SessionBlock& session,
                                      bool serialEpvArmed) {
    for (const FollowUpRow& row : kFollowUps) {
        if (row.done != done) continue;
        // The start-button row chains only when the session reports a nonzero StartButtonInfo;
        // otherwise nothing follows.
        if (row.when == When::kStartButtonPressed && session.StartButtonInfo == 0)
            return std::nullopt;
        // The armed serial-number EPV replaces the plain EPV.
        if (row.next == RequestKind::kEpv && serialEpvArmed) return RequestKind::kSerialEpv;
        return row.next;
    }
    // Kinds without a row, the image upload for one, end the chain.
    return std::nullopt;
}

}  // namespace qel::commands
