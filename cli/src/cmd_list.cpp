// list: the attached writers, USB and virtual, with the ones this program drives marked, as the
// library lists them.
#include "commands.h"
#include "ui_texts.h"
#include "writer_discovery.h"

namespace qelcli {

// Asks ListWriters for the attached writers, reports each as one item with name, kind,
// description, serial and usable flag, counts the usable ones, and ends with the total and usable
// counts.
ExitCode RunList(Context& context) {
    constexpr const char* kCommand = "list";
    const auto writers = ListWriters();
    unsigned usable = 0;
    for (const WriterEntry& writer : writers) {
        JsonObject fields;
        fields.Add("name", writer.name).Add("kind", KindWord(writer.kind));
        fields.Add("description", writer.description).Add("serial", writer.serial);
        fields.Add("usable", writer.usable);
        // Usable writers are marked with "* ", and an empty serial shows as "-".
        const std::string line = std::string(writer.usable ? "* " : "  ") + writer.name + "  " +
                                 KindWord(writer.kind) + "  \"" + writer.description + "\"  " +
                                 (writer.serial.empty() ? "-" : writer.serial);
        context.reporter.Item("writer", fields, line);
        if (writer.usable) ++usable;
    }
    JsonObject fields;
    fields.Add("writers", uint32_t(writers.size())).Add("usable", usable);
    std::string summary = SayCounted(Text::kListSummary, context.language, usable,
                                     {std::to_string(usable), context.variant.product});
    // With no writer at all, the counted summary is replaced by the no-writer text, while the
    // fields still report zero writers.
    if (writers.empty())
        summary = Say(Text::kNoWriter, context.language, {context.variant.product});
    return EndWithSuccess(context, kCommand, fields, summary);
}

}  // namespace qelcli
