// The template firmware that socket units (and the single writer) at 2.03 or older take before a
// large firmware image: where it is looked for.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qelshell {

inline constexpr const char* kTemplateFirmwareName = "KVTemp120.hex";

// Beside the program, then the package's data folder relative to it (PREFIX/bin →
// PREFIX/share/<program>/firmware), then the system's (/usr/share/<program>/firmware).
// `product` is the program's name ("Kestrin"); the folders use it in lower case.
std::vector<std::string> PackageDataFolders(const std::string& programFolder,
                                            const std::string& product);

// The first folder that holds the template as a regular file.
std::optional<std::string> FindTemplateFirmware(const std::vector<std::string>& folders);

}  // namespace qelshell
