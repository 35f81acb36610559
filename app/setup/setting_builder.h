// Builds the setting image (the .set content the writer runs from) from the operator's set-up
// and the parameter image of the registered parameter file.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "setup/image_bytes.h"
#include "setup/setup_messages.h"
#include "setup/setup_record.h"

struct SessionBlock;

namespace qel::setup {

enum class BuildOutcome : uint8_t {
    kBuilt,
    kRefused,                // set-up or parameter image unusable; the setting image is untouched
    kResetVectorRejected,    // bytes 0..100 are already rewritten; the caller restores its copy
    kExtensionTimeRejected,  // single writer; bytes up to 143 are already rewritten
};

struct BuildResult {
    BuildOutcome outcome = BuildOutcome::kBuilt;
    SetupText reason = SetupText::kWarningCaption;  // meaningful unless built
    std::string message;                            // as shown through the sink

    bool built() const { return outcome == BuildOutcome::kBuilt; }
};

struct BuildEnvironment {
    WriterVariant variant = WriterVariant::kGang;
    Language language = Language::kEnglish;
    SetupMessageSink* messages = nullptr;  // null: refusals are only returned
};

// Updates the setting image in place: bytes the build does not own keep their content. The
// parameter image is untrusted: a device, block, parameter set or data block outside it, or a
// clock of 0, is refused with a message before anything is written.
BuildResult BuildSettingImage(const SetupRecord& setup, std::span<const uint8_t> parameterImage,
                              SettingImageSpan settingImage, const BuildEnvironment& environment);

// The same on a session: its registered parameter image and its current setting image.
BuildResult BuildSettingImage(const SetupRecord& setup, SessionBlock& session,
                              const BuildEnvironment& environment);

}  // namespace qel::setup
