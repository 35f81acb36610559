// The command line as a whole: options, the chosen command, its exit code.
#pragma once

#include "cli_variant.h"

namespace qelcli {

int RunApp(const CliVariant& variant, int argc, char** argv);

}  // namespace qelcli
