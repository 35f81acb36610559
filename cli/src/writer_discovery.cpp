#include "writer_discovery.h"

#include <ftdi.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "commands/operator_file.h"
#include "layer.h"

namespace qelcli {
namespace {

namespace fs = std::filesystem;

// The texts beside a socket come from whoever made the directory: read with a cap.
constexpr size_t kDescriptionCap = 256;
constexpr size_t kSerialCap = 64;
constexpr size_t kSerialMax = 16;

std::string WithoutNewline(std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

struct FtdiContextDeleter {
    void operator()(ftdi_context* context) const { ftdi_free(context); }
};

struct FtdiListDeleter {
    void operator()(ftdi_device_list* list) const { ftdi_list_free2(list); }
};

std::string Truncated(const char* text, size_t size) {
    return std::string(text, strnlen(text, size));
}

}  // namespace

fs::path WriterDirectory() {
    if (const char* dir = std::getenv("QEL_WRITER_DIR"); dir && *dir) return dir;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return fs::path(runtime) / "qel-writers";
    return fs::path("/tmp") / ("qel-writers-" + std::to_string(::getuid()));
}

std::vector<WriterEntry> ListVirtualWriters(const fs::path& directory, const CliVariant& variant) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        const fs::path& file = it->path();
        if (file.extension() == ".sock" && file.has_stem()) names.push_back(file.stem());
    }
    std::sort(names.begin(), names.end());

    std::vector<WriterEntry> writers;
    for (const std::string& name : names) {
        std::string ignored;
        auto description = ReadSmallFile(directory / (name + ".desc"), kDescriptionCap, ignored);
        if (!description) continue;
        auto serial = ReadSmallFile(directory / (name + ".serial"), kSerialCap, ignored);
        WriterEntry entry;
        entry.kind = WriterEntry::Kind::kVirtual;
        entry.name = name;
        entry.description = WithoutNewline(std::move(*description));
        entry.serial = WithoutNewline(serial.value_or(""));
        entry.serial.resize(std::min(entry.serial.size(), kSerialMax));
        entry.usable = variant.Matches(entry.description);
        entry.directory = directory;
        writers.push_back(std::move(entry));
    }
    return writers;
}

std::vector<WriterEntry> ListUsbWriters(const CliVariant& variant) {
    std::unique_ptr<ftdi_context, FtdiContextDeleter> context(ftdi_new());
    if (!context) return {};
    ftdi_device_list* raw = nullptr;
    const int found = ftdi_usb_find_all(context.get(), &raw, 0, 0);
    std::unique_ptr<ftdi_device_list, FtdiListDeleter> list(raw);
    if (found <= 0) return {};

    std::vector<WriterEntry> writers;
    unsigned index = 0;
    for (ftdi_device_list* node = list.get(); node != nullptr; node = node->next, ++index) {
        char description[128] = {};
        char serial[128] = {};
        if (ftdi_usb_get_strings(context.get(), node->dev, nullptr, 0, description,
                                 sizeof description, serial, sizeof serial) < 0) {
            continue;  // no permission or gone: the library could not open it either
        }
        WriterEntry entry;
        entry.kind = WriterEntry::Kind::kUsb;
        entry.description = Truncated(description, sizeof description);
        entry.serial = Truncated(serial, sizeof serial);
        entry.serial.resize(std::min(entry.serial.size(), kSerialMax));
        entry.name = "usb:" + (entry.serial.empty() ? std::to_string(index) : entry.serial);
        entry.usable = variant.Matches(entry.description);
        writers.push_back(std::move(entry));
    }
    return writers;
}

std::vector<WriterEntry> ListWriters(const CliVariant& variant) {
    std::vector<WriterEntry> writers = ListUsbWriters(variant);
    for (WriterEntry& entry : ListVirtualWriters(WriterDirectory(), variant))
        writers.push_back(std::move(entry));
    return writers;
}

const char* KindWord(WriterEntry::Kind kind) {
    return kind == WriterEntry::Kind::kUsb ? "usb" : "virtual";
}

}  // namespace qelcli
