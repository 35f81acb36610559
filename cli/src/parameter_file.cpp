/*
 * Reads a parameter file through the library reader, whose record the Deleter frees, and turns
 * each failure into operator text in the chosen language. A file is returned only when the reader
 * gives a record, its image length fits the image area and the image passes the setup checks.
 */
#include "parameter_file.h"

#include "session_facts.h"
#include "setup/parameter_image.h"
#include "setup/parameter_image_check.h"
#include "ui_texts.h"

namespace qelcli {

uint32_t ParameterFile::Number() const {
    // Number and Name read fixed offsets of the image, so both need a non-null record.
    return ImageLe32(record->Image, qel::setup::prm::kFileNumber);
}

std::string ParameterFile::Name() const {
    return FieldText(reinterpret_cast<const char*>(record->Image) + qel::setup::prm::kFileName,
                     qel::setup::prm::kFileNameSize);
}

std::variant<ParameterFile, std::string> ReadParameterFile(const std::string& path,
                                                           Language language) {
    ParameterFile file;
    file.record.reset(QelReadPRM(path.c_str(), 0));
    if (!file.record) return Say(Text::kNotParameterFile, language, {path});
    // The reader takes any file that fits; the image must also pass its own checks.
    if (file.record->ImageLength > QelPRM_IMAGE_AREA)
        return Say(Text::kNotParameterFile, language, {path});
    // The setup layer has its own language type; any language other than Japanese maps to English.
    const auto setupLanguage = language == Language::kJapanese ? qel::setup::Language::kJapanese
                                                               : qel::setup::Language::kEnglish;
    if (auto fault = qel::setup::CheckParameterImage(file.Image())) {
        return Say(Text::kParameterFileRefused, language,
                   {path, qel::setup::Render(*fault, setupLanguage)});
    }
    return file;
}

}  // namespace qelcli
