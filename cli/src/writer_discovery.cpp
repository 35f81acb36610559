#include "writer_discovery.h"

#include <cstring>

#include "devctl/qel.h"

namespace qelcli {
namespace {

template <size_t N>
std::string FieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

}  // namespace

std::vector<WriterEntry> ListWriters() {
    // Writers may come and go between the two calls: ask again until the list fits.
    std::vector<QelWriterInfo> infos;
    uint32_t count = QelListWriters(nullptr, 0);
    for (int attempt = 0; attempt < 4; ++attempt) {
        infos.assign(count, QelWriterInfo{});
        const uint32_t now = QelListWriters(infos.data(), count);
        if (now <= count) {
            infos.resize(now);
            break;
        }
        count = now;
    }

    std::vector<WriterEntry> writers;
    unsigned usbIndex = 0;
    for (const QelWriterInfo& info : infos) {
        WriterEntry entry;
        entry.kind =
            info.Kind == QelWRITER_USB ? WriterEntry::Kind::kUsb : WriterEntry::Kind::kVirtual;
        entry.libraryName = FieldText(info.Name);
        entry.serial = FieldText(info.Serial);
        entry.description = FieldText(info.Description);
        entry.usable = info.Driven != 0;
        if (entry.kind == WriterEntry::Kind::kUsb) {
            entry.name = "usb:" + (entry.serial.empty() ? std::to_string(usbIndex) : entry.serial);
            ++usbIndex;
        } else {
            entry.name = entry.libraryName;
        }
        writers.push_back(std::move(entry));
    }
    return writers;
}

const char* KindWord(WriterEntry::Kind kind) {
    return kind == WriterEntry::Kind::kUsb ? "usb" : "virtual";
}

}  // namespace qelcli
