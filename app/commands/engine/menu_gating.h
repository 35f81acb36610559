// Which requests grey the window's three writer menus while they run. Blank check, security and
// the short exchanges leave them on, so the operator can look at the menus meanwhile; the
// commands in them still follow their own rules.
#pragma once

#include <commands/request_table.h>
#include <devctl/qel.h>

namespace qelshell {

bool GreysMenus(qel::commands::RequestKind kind);

// Verify and signature read are offered for every device family except the second, whose
// devices cannot be read back.
bool VerifyAllowed(const SessionBlock& session);

}  // namespace qelshell
