/*
 * Checks a setting name against three rules in order (empty, over 32 bytes, blanks only) and
 * returns the text of the first rule it breaks, or nullopt.
 */
#include "setup/setting_file_name.h"

#include <algorithm>

namespace qel::setup {

std::optional<SetupText> CheckSettingFileName(std::string_view name) {
    if (name.empty()) return SetupText::kSettingNameEmpty;
    if (name.size() > kSettingFileNameMaxBytes) return SetupText::kSettingNameTooLong;
    const bool blanksOnly =
        std::all_of(name.begin(), name.end(), [](char c) { return c == ' ' || c == '\t'; });
    if (blanksOnly) return SetupText::kSettingNameBlank;
    return std::nullopt;
}

}  // namespace qel::setup
