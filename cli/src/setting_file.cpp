/*
 * Reads a setting file into a fixed-size image and reads fields at fixed offsets in it;
 * ReadSettingFile returns either the file or a fault text in the operator's language.
 */
#include "setting_file.h"

#include <algorithm>

#include "output_file.h"
#include "session_facts.h"
#include "setup/setting_layout.h"
#include "ui_texts.h"

namespace qelcli {

namespace set = qel::setup::set;

uint32_t SettingFile::PrmNumber() const {
    // The number is taken from the four bytes starting at offset 6 of the image.
    return ImageLe32(image.data(), 6);
}

std::string SettingFile::Name() const {
    return FieldText(reinterpret_cast<const char*>(image.data()) + set::kSettingFileName,
                     set::kSettingFileNameSize);
}

std::string SettingFile::PrmName() const {
    return FieldText(reinterpret_cast<const char*>(image.data()) + 16, 32);
}

std::variant<SettingFile, std::string> ReadSettingFile(const std::string& path, Language language) {
    std::string error;
    auto bytes = ReadSmallFile(path, kSettingSize + 1, error);
    if (!bytes) {
        // An error beginning with "larger than" is reported as not a setting file rather than as a
        // read failure.
        if (error.starts_with("larger than"))
            return Say(Text::kNotSettingFile, language, {path, "> 16384"});
        return Say(Text::kCannotRead, language, {path, error});
    }
    // Any other length is refused, with the actual size in the text, e.g. "16000" for a 16000-byte
    // file.
    if (bytes->size() != kSettingSize)
        return Say(Text::kNotSettingFile, language, {path, std::to_string(bytes->size())});
    SettingFile file;
    std::copy(bytes->begin(), bytes->end(), file.image.begin());
    // A layout marker above the newest known layout is refused; an equal or older marker passes.
    if (file.image[set::kMarker] > set::kCurrentLayout) {
        return Say(Text::kSettingTooNew, language,
                   {path, std::to_string(file.image[set::kMarker])});
    }
    return file;
}

}  // namespace qelcli
