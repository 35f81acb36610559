// Turns the text of an Intel HEX or Motorola S-record file into a flat image of the 8 MiB
// address space. Records are copied straight to their address; the text is parsed in place.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "devctl/qel.h"

namespace qel::files {

inline constexpr uint32_t kAddressSpace = QelHEX_ADDRESS_SPACE;
inline constexpr size_t kImageBufferSize = size_t(QelHEX_ADDRESS_SPACE) + QelHEX_IMAGE_MARGIN;

struct ParseResult {
    uint32_t error = QelOK;             // QelOK or a QelHEX_... code
    bool stopped = false;               // stop was requested before the text was parsed
    uint32_t lowAddress = 0;            // lowest and highest address written by a data record;
    uint32_t highAddress = 0;           // valid only when error is QelOK
    uint32_t line = 0;                  // failures: the line (from 1) at fault, 0 when none is
    uint32_t fault = QelHEXFAULT_NONE;  // failures: what is wrong with a malformed text
};

// Parses `text` until its end-of-file / termination record, or to its end when the last record
// is an S5/S6 count that matches the data records read (converters without a start address end
// there). `image` must hold at least the address space; the caller fills it beforehand. No byte
// outside `text` is read and no byte at or above the address space is written. `stop` is polled
// between records. Only blank lines are skipped: any other line that is not a record fails, so
// that no data goes missing silently.
//
// Failures: QelHEX_ADDRESS (data at or beyond 8 MiB), QelHEX_CHECKSUM (any record's checksum),
// QelHEX_MALFORMED (a line that is no record, bad digit, cut-short record, text after a record on
// its line, a lone CR or a change of line-end convention, an S5/S6 count that differs from the
// data records before it, text without an end record), QelHEX_NO_DATA.
ParseResult ParseImageText(std::span<const uint8_t> text, std::span<uint8_t> image,
                           const std::atomic<bool>& stop);

}  // namespace qel::files
