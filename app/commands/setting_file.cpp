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

namespace {

// A name field holds text ended by a zero byte within the field. Any file with an unknown format
// marker whose name fields are not text is not a setting image at all (random bytes, another
// file of the same size), and telling the operator to upgrade would send them the wrong way.
bool IsNameField(const std::array<uint8_t, kSettingSize>& image, size_t offset, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        if (image[offset + i] == 0) return true;
        if (image[offset + i] < 0x20 || image[offset + i] == 0x7F) return false;
    }
    return false;
}

bool HasSettingNames(const std::array<uint8_t, kSettingSize>& image) {
    return IsNameField(image, 16, 32) &&
           IsNameField(image, set::kSettingFileName, set::kSettingFileNameSize);
}

}  // namespace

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
    if (file.image[set::kMarker] > set::kCurrentLayout) {
        if (!HasSettingNames(file.image)) return SettingFault{Kind::kNotSetting, {}};
        return SettingFault{Kind::kTooNew, std::to_string(file.image[set::kMarker])};
    }
    return file;
}

SettingWriter WriterOfSetting(const SettingFile& file) {
    struct Field {
        size_t offset;
        size_t size;
    };
    static constexpr Field kSingleOnly[] = {
        {set::kSupplyVoltage, 1}, {set::kLogRecording, 1},      {set::kButtonOperation, 1},
        {set::kExtensionTime, 4}, {set::kExtensionWaitTime, 4},
    };
    for (const Field& field : kSingleOnly)
        for (size_t i = 0; i < field.size; ++i)
            if (file.image[field.offset + i] != 0) return SettingWriter::kSingle;
    return SettingWriter::kEither;
}

}  // namespace qel::commands
