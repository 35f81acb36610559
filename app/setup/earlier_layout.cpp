/*
 * Rewrites, in place, the device byte of an earlier-layout setting image from a position among the
 * usable records into that record's index, or reports through the messenger why it cannot.
 */
#include "setup/earlier_layout.h"

#include "setup/parameter_image.h"
#include "setup/setting_layout.h"

namespace qel::setup {

EarlierLayoutResult ConvertEarlierLayout(SettingImageSpan settingImage,
                                         std::span<const uint8_t> parameterImage,
                                         const SetupMessenger& messenger) {
    // Any other marker returns the default result and leaves the image untouched.
    if (settingImage[set::kMarker] != set::kEarlierLayout) return {};

    const uint8_t position = settingImage[set::kDeviceIndex];
    const std::vector<uint8_t> usable = prm::UsableDeviceIndices(parameterImage);
    // For example, position 3 with three usable records is refused; the message gets the position
    // and the count.
    if (position >= usable.size()) {
        std::string message =
            messenger.Report(Fault(SetupText::kEarlierLayoutPosition,
                                   {std::to_string(position), std::to_string(usable.size())}));
        return {EarlierLayoutOutcome::kRefused, 0, std::move(message)};
    }
    // Only the device byte changes here; the marker byte is left as it was.
    settingImage[set::kDeviceIndex] = usable[position];
    return {EarlierLayoutOutcome::kConverted, usable[position], {}};
}

}  // namespace qel::setup
