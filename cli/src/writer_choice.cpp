/*
 * Picks the one writer a command opens from the listed entries. When it cannot pick one, it
 * returns a ChoiceFault holding an exit code and the message in the chosen language. With a name
 * given, a usable listed match wins, a listed match this program does not drive is refused, and an
 * unlisted name is passed on as a new entry. With no name, exactly one usable writer must exist.
 * Named is the single matching rule that both name loops share, and Names builds the list shown
 * when the choice is ambiguous.
 */
#include "writer_choice.h"

#include "ui_texts.h"

namespace qelcli {
namespace {

constexpr std::string_view kUsbPrefix = "usb:";

// Joins the names with ", ": two entries named "usb:A1" and "vm1" give "usb:A1, vm1", and no
// entries give an empty string.
std::string Names(const std::vector<const WriterEntry*>& writers) {
    std::string names;
    for (const WriterEntry* writer : writers) {
        if (!names.empty()) names += ", ";
        names += writer->name;
    }
    return names;
}

// A writer matches by its list name or by its serial number; a writer without a serial number can
// match by name only.
bool Named(const WriterEntry& writer, const std::string& wanted) {
    return writer.name == wanted || (!writer.serial.empty() && writer.serial == wanted);
}

}  // namespace

std::variant<WriterEntry, ChoiceFault> ChooseWriter(const std::vector<WriterEntry>& writers,
                                                    const std::string& wanted,
                                                    const CliVariant& variant, Language language) {
    // Usable writers are searched first, so when a name or serial matches both a usable and an
    // undriven entry, the usable one is returned.
    if (!wanted.empty()) {
        for (const WriterEntry& writer : writers)
            if (writer.usable && Named(writer, wanted)) return writer;
        // Reached only when no usable writer matched, so a listed match here is a writer this
        // program does not drive, and it is refused as bad input.
        for (const WriterEntry& writer : writers) {
            if (Named(writer, wanted)) {
                return ChoiceFault{ExitCode::kBadInput,
                                   Say(Text::kWriterUnknown, language,
                                       {variant.product, wanted, variant.program})};
            }
        }
        // An unlisted name becomes an entry of its own: "usb:1234" gives the library "1234", and
        // any other text goes on unchanged; it is marked usable so that the caller goes on to open
        // it.
        WriterEntry unlisted;
        unlisted.name = wanted;
        unlisted.libraryName =
            wanted.starts_with(kUsbPrefix) ? wanted.substr(kUsbPrefix.size()) : wanted;
        unlisted.usable = true;
        return unlisted;
    }

    // With no name, no usable writer is a link failure, two or more are bad input naming them all,
    // and exactly one is returned.
    std::vector<const WriterEntry*> usable;
    for (const WriterEntry& writer : writers)
        if (writer.usable) usable.push_back(&writer);
    if (usable.empty())
        return ChoiceFault{ExitCode::kLinkFailure,
                           Say(Text::kNoWriter, language, {variant.product})};
    if (usable.size() > 1)
        return ChoiceFault{ExitCode::kBadInput,
                           Say(Text::kWriterAmbiguous, language, {Names(usable)})};
    return *usable.front();
}

}  // namespace qelcli
