// The operator's set-up written as JSON, turned into the SetupRecord the setting-image builder
// takes. Fields left out take the parameter file's defaults, as a fresh set-up in the GUI does.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "json_reader.h"
#include "setup/setup_record.h"

namespace qelcli {

struct SetupJsonFault {
    std::string field;  // the member at fault ("" for the document as a whole)
    std::string reason;
};

using SetupJsonResult = std::variant<qel::setup::SetupRecord, SetupJsonFault>;

// `gang` rejects the single writer's own fields instead of ignoring them silently.
SetupJsonResult SetupFromJson(const Json& root, std::span<const uint8_t> parameterImage,
                              bool gang);

}  // namespace qelcli
