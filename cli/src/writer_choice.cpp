#include "writer_choice.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "ui_texts.h"

namespace qelcli {
namespace {

namespace fs = std::filesystem;

std::string Names(const std::vector<const WriterEntry*>& writers) {
    std::string names;
    for (const WriterEntry* writer : writers) {
        if (!names.empty()) names += ", ";
        names += writer->name;
    }
    return names;
}

}  // namespace

std::variant<WriterEntry, ChoiceFault> ChooseWriter(const std::vector<WriterEntry>& writers,
                                                    const std::string& wanted,
                                                    const CliVariant& variant, Language language) {
    std::vector<const WriterEntry*> usable;
    std::vector<const WriterEntry*> usb;
    for (const WriterEntry& writer : writers) {
        if (!writer.usable) continue;
        usable.push_back(&writer);
        if (writer.kind == WriterEntry::Kind::kUsb) usb.push_back(&writer);
    }

    std::vector<const WriterEntry*> chosen;
    if (wanted.empty()) {
        chosen = usable;
    } else {
        for (const WriterEntry* writer : usable)
            if (writer->name == wanted || (!writer->serial.empty() && writer->serial == wanted))
                chosen.push_back(writer);
        if (chosen.empty()) {
            return ChoiceFault{
                ExitCode::kBadInput,
                Say(Text::kWriterUnknown, language, {variant.product, wanted, variant.program})};
        }
    }
    if (chosen.empty())
        return ChoiceFault{ExitCode::kLinkFailure,
                           Say(Text::kNoWriter, language, {variant.product})};
    if (chosen.size() > 1)
        return ChoiceFault{ExitCode::kBadInput,
                           Say(Text::kWriterAmbiguous, language, {Names(chosen)})};

    const WriterEntry& writer = *chosen.front();
    if (writer.kind == WriterEntry::Kind::kVirtual && !usb.empty())
        return ChoiceFault{ExitCode::kBadInput,
                           Say(Text::kUsbWriterFirst, language, {writer.name})};
    if (writer.kind == WriterEntry::Kind::kUsb && usb.size() > 1)
        return ChoiceFault{ExitCode::kBadInput, Say(Text::kSeveralUsbWriters, language)};
    return writer;
}

WriterDirectoryScope::~WriterDirectoryScope() {
    Remove();
}

void WriterDirectoryScope::Remove() {
    if (directory_.empty()) return;
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
    directory_.clear();
}

std::optional<std::string> WriterDirectoryScope::Prepare(const WriterEntry& writer) {
    // A socket path holds at most 107 bytes: a long TMPDIR would leave no room for the name.
    constexpr size_t kLongestBase = 48;
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    if (error || base.native().size() > kLongestBase) base = "/tmp";
    std::string pattern = (base / "qel-cli-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return std::string(std::strerror(errno));
    directory_ = pattern;

    if (writer.kind == WriterEntry::Kind::kVirtual) {
        const fs::path source = fs::absolute(writer.directory, error);
        if (error) return error.message();
        for (const char* extension : {".sock", ".desc", ".serial"}) {
            const fs::path target = source / (writer.name + extension);
            if (!fs::exists(target, error)) continue;  // a writer without a serial file
            fs::create_symlink(target, directory_ / (writer.name + extension), error);
            if (error) return error.message();
        }
    }
    if (::setenv("QEL_WRITER_DIR", directory_.c_str(), 1) != 0)
        return std::string(std::strerror(errno));
    return std::nullopt;
}

}  // namespace qelcli
