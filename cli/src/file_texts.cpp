/*
 * Turns the command layer's parameter, setting and file-write faults into the operator's text in
 * the chosen language.
 */
#include "file_texts.h"

#include "ui_texts.h"

namespace qelcli {

using qel::commands::ParameterFault;
using qel::commands::SettingFault;

std::string ParameterFaultText(const ParameterFault& fault, const std::string& path,
                               Language language) {
    if (fault.kind == ParameterFault::Kind::kImageRefused && fault.setupFault) {
        // Only a refused image with a setup fault gets the detailed text; the setup renderer has
        // its own language type, and anything but Japanese maps to English.
        const auto setupLanguage = language == Language::kJapanese ? qel::setup::Language::kJapanese
                                                                   : qel::setup::Language::kEnglish;
        return Say(Text::kParameterFileRefused, language,
                   {path, qel::setup::Render(*fault.setupFault, setupLanguage)});
    }
    return Say(Text::kNotParameterFile, language, {path});
}

std::string SettingFaultText(const SettingFault& fault, const std::string& path,
                             Language language) {
    switch (fault.kind) {
        case SettingFault::Kind::kWrongSize:
            // `detail` is the size found, or "> 16384".
            return SayCounted(Text::kNotSettingFile, language, fault.detail == "1" ? 1 : 0,
                              {path, fault.detail});
        case SettingFault::Kind::kTooNew:
            return Say(Text::kSettingTooNew, language, {path, fault.detail});
        case SettingFault::Kind::kNotSetting:
            return Say(Text::kNotSettingImage, language, {path});
        case SettingFault::Kind::kCannotRead:
            // kCannotRead, and any kind not listed, ends in the generic cannot-read text with the
            // detail.
            break;
    }
    return Say(Text::kCannotRead, language, {path, fault.detail});
}

std::string FileFaultText(const qel::commands::FileFault& fault, Language language) {
    return Say(Text::kCannotWrite, language, {fault.path.string(), fault.reason});
}

}  // namespace qelcli
