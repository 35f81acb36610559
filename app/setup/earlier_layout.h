// Settings of the earlier layout (marker 1) name their device by its position among the usable
// device records instead of by record index. Before such a setting is edited, the position is
// turned into the index; the next build then writes the current marker.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "setup/image_bytes.h"
#include "setup/setup_messages.h"

namespace qel::setup {

enum class EarlierLayoutOutcome : uint8_t {
    kNotEarlierLayout,  // marker is not 1; nothing changed
    kConverted,         // byte 201 now holds the record index
    kRefused,           // the position is beyond the usable records; nothing changed
};

struct EarlierLayoutResult {
    EarlierLayoutOutcome outcome = EarlierLayoutOutcome::kNotEarlierLayout;
    uint8_t deviceIndex = 0;  // when converted
    std::string message;      // when refused, as shown through the messenger
};

EarlierLayoutResult ConvertEarlierLayout(SettingImageSpan settingImage,
                                         std::span<const uint8_t> parameterImage,
                                         const SetupMessenger& messenger);

}  // namespace qel::setup
