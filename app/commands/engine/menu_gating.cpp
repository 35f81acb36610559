/*
 * Decides which requests grey the writer menus by looking the kind up in a fixed list of kinds
 * that leave them on, and offers verify by the parameter image's family byte.
 */
#include "menu_gating.h"

#include <setup/parameter_image.h>

#include <algorithm>
#include <iterator>

namespace qelshell {
namespace {

using qel::commands::RequestKind;

constexpr RequestKind kMenusStayOn[] = {
    RequestKind::kBlank,      RequestKind::kSecurity, RequestKind::kStoredChecksum,
    RequestKind::kSetUpload,  RequestKind::kLists,    RequestKind::kStartButton,
    RequestKind::kButtonMask,
};

}  // namespace

// Any kind missing from the list greys the menus.
bool GreysMenus(RequestKind kind) {
    return std::find(std::begin(kMenusStayOn), std::end(kMenusStayOn), kind) ==
           std::end(kMenusStayOn);
}

bool VerifyAllowed(const SessionBlock& session) {
    return session.Parameters.Image[qel::setup::prm::kFamily] != qel::setup::prm::kFamily2;
}

}  // namespace qelshell
