/*
 * Lists the attached writers this library drives and resolves which one a window opens.
 * DrivenWriters keeps the listing's entries whose Driven flag is nonzero, converting each field
 * with WriterField; PickWriter then takes the named writer, no name when at most one is attached,
 * or the operator's answer from `ask`.
 */
#include "writer_choice.h"

#include <commands/writer_list.h>

namespace qelshell {

using qel::commands::WriterField;

std::vector<AttachedWriter> DrivenWriters() {
    std::vector<AttachedWriter> writers;
    for (const QelWriterInfo& info : qel::commands::ListWriterInfos()) {
        if (info.Driven == 0) continue;
        writers.push_back(
            {WriterField(info.Name), WriterField(info.Serial), WriterField(info.Description)});
    }
    return writers;
}

std::optional<WriterPick> PickWriter(const std::vector<AttachedWriter>& writers,
                                     const std::string& named, const AskWriter& ask) {
    if (!named.empty()) {
        for (const AttachedWriter& writer : writers) {
            // Matches on the name or on a nonempty serial; with writer {"A", "123"}, both "A" and
            // "123" match, giving titles "123".
            if (writer.name == named || (!writer.serial.empty() && writer.serial == named))
                return WriterPick{named, writer.serial.empty() ? named : writer.serial};
        }
        // Not attached now: the open reports it.
        return WriterPick{named, named};
    }
    // Zero or one writer: empty name and title, nothing asked.
    if (writers.size() <= 1) return WriterPick{};
    const std::optional<size_t> chosen = ask(writers);
    // An index past the list counts as a cancel.
    if (!chosen || *chosen >= writers.size()) return std::nullopt;
    const AttachedWriter& writer = writers[*chosen];
    return WriterPick{writer.name, writer.serial.empty() ? writer.name : writer.serial};
}

}  // namespace qelshell
