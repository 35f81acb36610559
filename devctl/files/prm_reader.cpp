// Reading a parameter file byte for byte into a ParameterRecord. The content is not looked at;
// the application checks it.
#include <new>

#include "devctl/qel.h"
#include "files/posix_file.h"

namespace {

// Reads the whole file into the record's image area. A file that does not fit is refused: the
// record has no room for it and a cut-off image would pass for a different file.
bool LoadImage(int fd, ParameterRecord& record) {
    // One byte more than the area holds tells a file that fits exactly from one that is longer.
    uint8_t probe = 0;
    auto read = qel::files::ReadAt(fd, record.Image, 0);
    if (!read) return false;
    if (*read == sizeof record.Image) {
        auto beyond = qel::files::ReadAt(fd, std::span(&probe, 1), sizeof record.Image);
        if (!beyond || *beyond != 0) return false;
    }
    record.ImageLength = uint32_t(*read);
    return true;
}

}  // namespace

QEL_API ParameterRecord* QelReadPRM(const char* fileName, uint32_t /*reserved*/) {
    auto file = qel::files::OpenRegularFile(fileName);
    if (!file) return nullptr;
    if (file->info.st_size > off_t(QelPRM_IMAGE_AREA)) return nullptr;
    auto* record = new (std::nothrow) ParameterRecord();
    if (record == nullptr) return nullptr;
    if (!LoadImage(file->fd.Get(), *record)) {
        delete record;
        return nullptr;
    }
    record->ReservedWord = 0;
    return record;
}

QEL_API void QelFreePRM(ParameterRecord* record) {
    delete record;
}
