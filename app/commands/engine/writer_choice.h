// Which writer a window drives when several of its kind are attached: the library's listing of
// the writers this library drives, and the choice at start (a named writer, the only one, or
// the operator's pick).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qelshell {

struct AttachedWriter {
    std::string name;  // what the session's open takes; empty for a USB writer without serial
    std::string serial;
    std::string description;
};

// The attached writers of this library's variant, in the library's order (USB first).
std::vector<AttachedWriter> DrivenWriters();

struct WriterPick {
    std::string name;   // empty: the first writer of this kind
    std::string title;  // the serial number the window's title shows; empty: none
};

// Asks the operator to pick one of `writers`; nullopt when they cancel.
using AskWriter = std::function<std::optional<size_t>(const std::vector<AttachedWriter>& writers)>;

// `named` (the --writer option) wins and is looked up for its serial number; with at most one
// writer attached nothing is asked; otherwise `ask` decides. nullopt: the operator cancelled.
std::optional<WriterPick> PickWriter(const std::vector<AttachedWriter>& writers,
                                     const std::string& named, const AskWriter& ask);

}  // namespace qelshell
