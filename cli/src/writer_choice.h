// Choosing the writer a command talks to. The library opens the first writer whose description
// matches, USB writers before virtual ones, and offers no way to name one. So the choice is made
// here: a chosen virtual writer is put alone into a private writer directory (symbolic links to
// its files) that QEL_WRITER_DIR then names; a chosen USB writer gets an empty private
// directory, so that no virtual writer can stand in for it. After the link is open, the
// writer's serial number is compared with the chosen one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "exit_codes.h"
#include "language.h"
#include "writer_discovery.h"

namespace qelcli {

struct ChoiceFault {
    ExitCode exit;
    std::string text;
};

// Picks the writer named `wanted` (its name or its serial number), or the only usable one when
// `wanted` is empty. Several candidates are a fault, never "the first one".
std::variant<WriterEntry, ChoiceFault> ChooseWriter(const std::vector<WriterEntry>& writers,
                                                    const std::string& wanted,
                                                    const CliVariant& variant, Language language);

// The private writer directory of one choice; removed again when this object goes.
class WriterDirectoryScope {
  public:
    WriterDirectoryScope() = default;
    ~WriterDirectoryScope();
    WriterDirectoryScope(const WriterDirectoryScope&) = delete;
    WriterDirectoryScope& operator=(const WriterDirectoryScope&) = delete;

    // Makes the directory, links the writer's files (virtual writers) and sets QEL_WRITER_DIR.
    // nullopt on success, else the reason.
    std::optional<std::string> Prepare(const WriterEntry& writer);
    // Removes the directory now. Once the link is open and the serial number read, the library
    // needs it no more; an interrupted command then leaves nothing behind.
    void Remove();

  private:
    std::filesystem::path directory_;
};

}  // namespace qelcli
