/*
 * Turns the library's writer records into WriterEntry values in the order the library gives them,
 * and derives the name a user types. A USB writer becomes "usb:" plus its serial number, or plus
 * its position among USB writers when it has none; any other writer keeps its library name.
 */
#include "writer_discovery.h"

#include "commands/writer_list.h"

namespace qelcli {

using qel::commands::WriterField;

std::vector<WriterEntry> ListWriters() {
    const std::vector<QelWriterInfo> infos = qel::commands::ListWriterInfos();
    std::vector<WriterEntry> writers;
    // Counts every USB entry, with or without a serial, so the third USB writer is "usb:2" even
    // when the first two had serials.
    unsigned usbIndex = 0;
    for (const QelWriterInfo& info : infos) {
        WriterEntry entry;
        entry.kind =
            info.Kind == QelWRITER_USB ? WriterEntry::Kind::kUsb : WriterEntry::Kind::kVirtual;
        entry.libraryName = WriterField(info.Name);
        entry.serial = WriterField(info.Serial);
        entry.description = WriterField(info.Description);
        // Usable exactly when the library reports a nonzero Driven.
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
