// The setup dialog's own message texts in both languages.
#pragma once

#include "language.h"

namespace qelshell {

enum class SetupDialogText {
    PleaseSetupDevice,
    NoSession,
    OnTargetFrequencyIllegal,
    MultipliedFrequencyIllegal,
    SecurityFlagWarning,
    AttentionCaption,
    FetchFailed,
};

const char* TextOf(SetupDialogText id, Language language);

}  // namespace qelshell
