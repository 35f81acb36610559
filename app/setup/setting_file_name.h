// The name a setting carries: 1 to 32 bytes, not only blanks.
#pragma once

#include <optional>
#include <string_view>

#include "setup/setup_messages.h"

namespace qel::setup {

inline constexpr size_t kSettingFileNameMaxBytes = 32;

// nullopt when the name can be stored, else the text that tells the operator what is wrong.
std::optional<SetupText> CheckSettingFileName(std::string_view name);

}  // namespace qel::setup
