// A parameter file read for registration or for building a setting file: the library's raw
// reader, then the checks the parameter image must pass (length, CRC-32, format version).
#pragma once

#include <memory>
#include <span>
#include <string>
#include <variant>

#include "devctl/qel.h"
#include "language.h"

namespace qelcli {

struct ParameterFile {
    struct Deleter {
        void operator()(ParameterRecord* record) const { QelFreePRM(record); }
    };
    std::unique_ptr<ParameterRecord, Deleter> record;

    std::span<const uint8_t> Image() const {
        return std::span<const uint8_t>(record->Image, record->ImageLength);
    }
    uint32_t Number() const;
    std::string Name() const;
};

// The file, or the text telling the operator why it cannot be used.
std::variant<ParameterFile, std::string> ReadParameterFile(const std::string& path,
                                                           Language language);

}  // namespace qelcli
