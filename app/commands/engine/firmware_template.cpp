/*
 * Lists the folders where the template firmware may sit, in search order, and returns the first of
 * them that holds it as a regular file.
 */
#include "firmware_template.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace qelshell {

std::vector<std::string> PackageDataFolders(const std::string& programFolder,
                                            const std::string& product) {
    std::string program = product;
    std::transform(program.begin(), program.end(), program.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const std::filesystem::path folder(programFolder);
    // For a program folder /opt/x/bin and product "Tool" this gives /opt/x/bin,
    // /opt/x/share/tool/firmware and /usr/share/tool/firmware, in that order.
    return {folder.string(), (folder.parent_path() / "share" / program / "firmware").string(),
            "/usr/share/" + program + "/firmware"};
}

std::optional<std::string> FindTemplateFirmware(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        const std::filesystem::path candidate =
            std::filesystem::path(folder) / kTemplateFirmwareName;
        // The error_code overload keeps a missing or unreadable folder from throwing; such a
        // candidate counts as no file and the search goes on.
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) return candidate.string();
    }
    return std::nullopt;
}

}  // namespace qelshell
