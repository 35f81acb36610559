// What a failed request's final record leads to, by the writer's failing step (DstCmd), the
// request's number (DstSts) and the error code: the message to show and what to do after it.
// The first matching rule decides; no rule means the target's or the record's own text.
#pragma once

#include <cstdint>
#include <optional>

#include "shell_texts.h"

namespace qelshell {

enum class FailureEffect {
    kMessage,                   // show the message, then back to idle
    kStorageBroken,             // the writer's storage broke: the session ends (Reconnect offered)
    kDeleteDefault,             // delete the default setting slot, which restarts the session
    kDeleteAbnormal,            // delete every slot the writer marked abnormal, which restarts it
    kClearDefault,              // the default setting is no longer known
    kClearImage,                // the stored image is no longer known
    kClearDefaultAndImageView,  // both the default setting and the HEX File group's texts
    kSocketFault,               // a socket unit reported a fault: commands stay off until an update
    kCommandsOn,  // a start failure that is not the units': commands are offered again
};

enum class FailureText {
    kShell,        // `text`
    kRecord,       // the record's own text
    kWriterError,  // the writer error text of the record's code
    kNone,         // nothing of its own: the target's lines or the record's text
};

struct FailureRule {
    FailureEffect effect;
    FailureText source;
    ShellText text;  // with FailureText::kShell
};

std::optional<FailureRule> FailureRuleFor(bool gang, uint32_t dstCmd, uint32_t dstSts,
                                          uint32_t err);

}  // namespace qelshell
