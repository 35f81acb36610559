#include "setting_file.h"

#include <algorithm>

#include "operator_file.h"
#include "session_facts.h"
#include "setup/setting_layout.h"

namespace qel::commands {

namespace set = qel::setup::set;

uint32_t SettingFile::PrmNumber() const {
    return ImageLe32(image.data(), 6);
}

std::string SettingFile::Name() const {
    return FieldText(reinterpret_cast<const char*>(image.data()) + set::kSettingFileName,
                     set::kSettingFileNameSize);
}

std::string SettingFile::PrmName() const {
    return FieldText(reinterpret_cast<const char*>(image.data()) + 16, 32);
}

std::variant<SettingFile, SettingFault> ReadSettingFile(const std::string& path) {
    using Kind = SettingFault::Kind;
    std::string error;
    // One byte over the size tells a larger file from an exact one.
    auto bytes = ReadSmallFile(path, kSettingSize + 1, error);
    if (!bytes) {
        if (error.starts_with("larger than"))
            return SettingFault{Kind::kWrongSize, "> " + std::to_string(kSettingSize)};
        return SettingFault{Kind::kCannotRead, error};
    }
    if (bytes->size() != kSettingSize)
        return SettingFault{Kind::kWrongSize, std::to_string(bytes->size())};
    SettingFile file;
    std::copy(bytes->begin(), bytes->end(), file.image.begin());
    if (file.image[set::kMarker] > set::kCurrentLayout)
        return SettingFault{Kind::kTooNew, std::to_string(file.image[set::kMarker])};
    return file;
}

}  // namespace qel::commands
