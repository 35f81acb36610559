/*
 * Reads a parameter file through QelReadPRM, owned by a Deleter that calls QelFreePRM. The file is
 * kept only if its image length and CheckParameterImage both pass.
 */
#include "parameter_file.h"

#include "session_facts.h"
#include "setup/parameter_image.h"
#include "setup/parameter_image_check.h"

namespace qel::commands {

uint32_t ParameterFile::Number() const {
    return ImageLe32(record->Image, qel::setup::prm::kFileNumber);
}

std::string ParameterFile::Name() const {
    return FieldText(reinterpret_cast<const char*>(record->Image) + qel::setup::prm::kFileName,
                     qel::setup::prm::kFileNameSize);
}

std::variant<ParameterFile, ParameterFault> ReadParameterFile(const std::string& path) {
    ParameterFile file;
    file.record.reset(QelReadPRM(path.c_str(), 0));
    if (!file.record) return ParameterFault{};
    // The reader takes any file that fits; the image must also pass its own checks.
    if (file.record->ImageLength > QelPRM_IMAGE_AREA) return ParameterFault{};
    if (auto fault = qel::setup::CheckParameterImage(file.Image()))
        return ParameterFault{ParameterFault::Kind::kImageRefused, *fault};
    return file;
}

}  // namespace qel::commands
