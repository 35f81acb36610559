// The setting-file entry dialog's rule: a setting file name of at most 32 bytes (empty is
// allowed) and, when the writer's parameter files are offered, the one chosen among them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "language.h"
#include "message_boxes.h"

namespace qelshell {

inline constexpr size_t kSettingNameMax = 32;

struct SettingEntryInputs {
    bool offerPrmList = false;          // choose the parameter file too
    std::vector<std::string> prmNames;  // the writer's parameter files
    std::string currentName;            // shown when the list is not offered
};

struct SettingEntry {
    std::string name;
    std::string prmName;  // empty when the list was not offered
};

// The entry when it can be taken; otherwise the refusal is shown and nullopt returned (the
// dialog stays open). `prmIndex` is the drop list's position (-1: none).
std::optional<SettingEntry> AcceptSettingEntry(const SettingEntryInputs& inputs,
                                               const std::string& name, int prmIndex,
                                               Language language, MessageBoxes& boxes);

}  // namespace qelshell
