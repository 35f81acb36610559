// Files written for the operator. Each is written to a temporary file beside it and renamed into
// place, so a reader never sees half a file and a failed write leaves the old file as it was.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qelcli {

// nullopt on success, else the reason (errno text) for the operator.
std::optional<std::string> WriteFileAtomically(const std::filesystem::path& path,
                                               std::span<const uint8_t> bytes);
std::optional<std::string> WriteFileAtomically(const std::filesystem::path& path,
                                               std::string_view text);

// A whole small file (at most `cap` bytes). nullopt with `error` set when it cannot be read or
// is larger than the cap.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path, size_t cap,
                                         std::string& error);

}  // namespace qelcli
