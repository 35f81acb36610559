// Choosing the writer a command talks to. The library opens the writer a session names; this
// decides the name: the one given with --writer, or the only writer this program drives. With
// several attached and none named, the choice is an error, never "the first one found".
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "cli_variant.h"
#include "exit_codes.h"
#include "language.h"
#include "writer_discovery.h"

namespace qelcli {

struct ChoiceFault {
    ExitCode exit;
    std::string text;
};

// The writer to open. `wanted` is a name from `list` ("usb:SERIAL" included) or a serial
// number; empty means the only usable writer. A named writer that is not listed is still
// passed on (by its name) for the library to judge: it may have just been attached.
std::variant<WriterEntry, ChoiceFault> ChooseWriter(const std::vector<WriterEntry>& writers,
                                                    const std::string& wanted,
                                                    const CliVariant& variant, Language language);

}  // namespace qelcli
