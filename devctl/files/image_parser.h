// Turns the text of an Intel HEX or Motorola S-record file into a flat image of the 8 MiB
// address space. Records are copied straight to their address; the text is parsed in place.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "devctl/qel.h"
#include "files/image_record.h"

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

// The same parse while the text is still arriving: Advance() parses the whole lines among the
// first `available` bytes, Finish() the rest once all of `text` is there, and gives the result
// ParseImageText would give. A load parses what it has read while it reads on, so the text is
// parsed while it is still in the cache and beside the reading.
class ImageTextParser {
  public:
    ImageTextParser(std::span<const uint8_t> text, std::span<uint8_t> image);

    // False once more text can change nothing: an end record, a failure or a stop.
    bool Advance(size_t available, const std::atomic<bool>& stop);
    ParseResult Finish(const std::atomic<bool>& stop);

  private:
    enum class LineEnd : uint8_t { Unknown, Lf, CrLf };

    bool Over() const { return ended_ || stopped_ || error_ != QelOK; }
    void RunSteps(const std::atomic<bool>& stop);
    uint32_t Step(bool& ended);
    uint32_t EndOfText(bool& ended);
    uint32_t CheckCount(const DecodedRecord& record);
    uint32_t ApplyData(uint64_t address, const DecodedRecord& record);
    void CopyData(uint32_t address, const uint8_t* data, size_t size);
    size_t ReadUsualRecords();
    uint32_t EndRecordLine();
    uint32_t SkipBlankLine();
    uint32_t AcceptLineEnd(LineEnd seen, size_t width);
    uint32_t Fail(uint32_t code, uint32_t fault = QelHEXFAULT_NONE);

    std::span<const uint8_t> text_;
    std::span<uint8_t> image_;
    std::span<const uint8_t> view_;  // the text the steps may read: whole lines, or all of it
    bool final_ = false;             // view_ is the whole text: its end is the text's end
    bool ended_ = false;
    bool stopped_ = false;
    uint32_t error_ = QelOK;
    size_t pos_ = 0;
    uint32_t base_ = 0;
    LineEnd lineEnd_ = LineEnd::Unknown;
    uint32_t line_ = 1;        // the line pos_ is on
    uint32_t recordLine_ = 1;  // the line the current step started on
    uint32_t faultLine_ = 0;
    uint32_t fault_ = QelHEXFAULT_NONE;
    uint8_t lastLead_ = ':';
    uint32_t sDataRecords_ = 0;   // S1..S3 records read, for the S5/S6 counts
    bool countEndsText_ = false;  // the last record was a count that matched
    bool anyData_ = false;
    uint32_t low_ = 0;
    uint32_t high_ = 0;
    RecordBytes scratch_{};
};

}  // namespace qel::files
