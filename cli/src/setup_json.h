// The operator's set-up written as JSON, turned into the SetupRecord the setting-image builder
// takes. Fields left out take the parameter file's defaults, as a fresh set-up in the GUI does.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "json_reader.h"
#include "language.h"
#include "setup/setup_record.h"
#include "ui_texts.h"

namespace qelcli {

struct SetupJsonFault {
    std::string field;  // the member at fault ("" for the document as a whole)
    Text reason;        // a reason text, with its placeholders filled by `details`
    std::vector<std::string> details = {};
};

// The reason in the operator's language.
std::string ReasonText(const SetupJsonFault& fault, Language language);

using SetupJsonResult = std::variant<qel::setup::SetupRecord, SetupJsonFault>;

// `gang` rejects the single writer's own fields instead of ignoring them silently.
SetupJsonResult SetupFromJson(const Json& root, std::span<const uint8_t> parameterImage, bool gang);

}  // namespace qelcli
