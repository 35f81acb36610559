/*
 * Rejects a setting name over kSettingNameMax bytes with a warning box and returns nullopt;
 * otherwise returns the name with the chosen parameter file.
 */
#include "setting_entry.h"

#include "file_texts.h"

namespace qelshell {

std::optional<SettingEntry> AcceptSettingEntry(const SettingEntryInputs& inputs,
                                               const std::string& name, int prmIndex,
                                               Language language, MessageBoxes& boxes) {
    // Bytes, not characters: the writer's name field holds 32 bytes and its terminator.
    if (name.size() > kSettingNameMax) {
        boxes.Show(BoxIcon::Error, TextOf(FileText::WarningCaption, language),
                   TextOf(FileText::SetNameTooLong, language));
        return std::nullopt;
    }
    SettingEntry entry{name, {}};
    // An index of -1, or one past the end of prmNames, leaves prmName empty rather than failing.
    // The same happens whenever the list is not offered.
    if (inputs.offerPrmList && prmIndex >= 0 && size_t(prmIndex) < inputs.prmNames.size()) {
        entry.prmName = inputs.prmNames[size_t(prmIndex)];
    }
    return entry;
}

}  // namespace qelshell
