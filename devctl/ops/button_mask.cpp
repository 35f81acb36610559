/*
 * Sends the writer the session's button-lock byte, storing a new mask first when SetButtonMask is
 * given one.
 */
#include "ops/button_mask.h"

#include "devctl/variant.h"
#include "session/exchange.h"

namespace qel::ops {

uint32_t SendButtonMask(SessionBlock& session) {
    if constexpr (!kGang) return QelOK;
    const uint8_t payload[] = {session.ButtonMask};
    frame::SendRequest(session, CMD_BUTTON_MASK, payload);
    uint8_t answer[6];
    return frame::ReadFixed(session, answer);
}

uint32_t SetButtonMask(SessionBlock& session, uint8_t mask) {
    // Stored even on the single writer, where nothing is sent.
    session.ButtonMask = mask;
    return SendButtonMask(session);
}

}  // namespace qel::ops
