// QelChecksumPRM: checks the text form of a parameter file against its own SUM value.
#include <array>

#include "devctl/qel.h"
#include "files/posix_file.h"
#include "files/prm_text_checksum.h"

QEL_API int QelChecksumPRM(const char* fileName, uint32_t /*reserved*/) {
    auto file = qel::files::OpenRegularFile(fileName);
    if (!file) return 0;
    qel::files::PrmTextChecksum checksum;
    std::array<uint8_t, 65536> chunk;
    uint64_t offset = 0;
    while (!checksum.Done()) {
        auto read = qel::files::ReadAt(file->fd.Get(), chunk, offset);
        if (!read) return 0;  // a text that cannot be read cannot be vouched for
        if (*read == 0) break;
        checksum.Feed(std::span(chunk).first(*read));
        offset += *read;
    }
    return checksum.Finish().Matches() ? 1 : 0;
}
