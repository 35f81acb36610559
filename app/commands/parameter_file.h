// A parameter file read for registration or for building a setting file: the library's raw
// reader, then the checks the parameter image must pass (length, CRC-32, format version).
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "devctl/qel.h"
#include "setup/setup_messages.h"

namespace qel::commands {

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

// Why a parameter file cannot be used.
struct ParameterFault {
    enum class Kind {
        kNotParameterFile,  // the reader refused it, or its image is longer than the record holds
        kImageRefused       // the image fails its own check (`setupFault` says which)
    };
    Kind kind = Kind::kNotParameterFile;
    std::optional<qel::setup::SetupFault> setupFault;
};

std::variant<ParameterFile, ParameterFault> ReadParameterFile(const std::string& path);

}  // namespace qel::commands
