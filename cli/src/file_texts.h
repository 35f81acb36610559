// The operator's texts for files that cannot be read or written.
#pragma once

#include <string>

#include "commands/operator_file.h"
#include "commands/parameter_file.h"
#include "commands/setting_file.h"
#include "language.h"

namespace qelcli {

std::string ParameterFaultText(const qel::commands::ParameterFault& fault, const std::string& path,
                               Language language);
std::string SettingFaultText(const qel::commands::SettingFault& fault, const std::string& path,
                             Language language);
// "cannot write PATH: REASON", with the path the operator gave.
std::string FileFaultText(const qel::commands::FileFault& fault, Language language);

}  // namespace qelcli
