#include "files/image_parser.h"

#include <string.h>

#include <algorithm>
#include <cstring>

#include "files/hex_digits.h"
#include "files/image_record.h"
#include "files/usual_records.h"
#include "util/byte_io.h"

namespace qel::files {
namespace {

// Usual records read between two looks at the stop flag: about a millisecond of parsing.
constexpr size_t kRecordsPerRun = 65536;

}  // namespace

ImageTextParser::ImageTextParser(std::span<const uint8_t> text, std::span<uint8_t> image)
    : text_(text), image_(image), view_(text.first(0)) {
    if (image_.size() < kAddressSpace) error_ = QelHEX_READ_FAILED;
}

bool ImageTextParser::Advance(size_t available, const std::atomic<bool>& stop) {
    if (Over()) return false;
    available = std::min(available, text_.size());
    if (available <= pos_) return true;
    // Only whole lines: a record is never read from a text that may still grow under it.
    const void* lastLineEnd = memrchr(text_.data() + pos_, '\n', available - pos_);
    if (lastLineEnd == nullptr) return true;
    view_ = text_.first(size_t(static_cast<const uint8_t*>(lastLineEnd) - text_.data()) + 1);
    RunSteps(stop);
    return !Over();
}

ParseResult ImageTextParser::Finish(const std::atomic<bool>& stop) {
    view_ = text_;
    if (!Over()) {
        final_ = true;
        RunSteps(stop);
    }
    ParseResult result;
    result.stopped = stopped_;
    if (stopped_) return result;
    result.error = error_;
    if (result.error == QelOK && !anyData_) result.error = QelHEX_NO_DATA;
    result.lowAddress = low_;
    result.highAddress = high_;
    if (result.error != QelOK) {
        result.line = faultLine_;
        result.fault = fault_;
    }
    return result;
}

void ImageTextParser::RunSteps(const std::atomic<bool>& stop) {
    // Without the final text, a step starts only where a whole line is there to read. Runs of
    // usual data records are read in one go; the general step takes whatever breaks a run.
    const size_t end = final_ ? SIZE_MAX : view_.size();
    bool ended = false;
    uint32_t error = QelOK;
    while (!ended && error == QelOK && pos_ < end) {
        if (stop.load(std::memory_order_relaxed)) {
            stopped_ = true;
            break;
        }
        if (ReadUsualRecords() > 0) continue;
        error = Step(ended);
    }
    ended_ = ended;
    error_ = error;
}

inline uint32_t ImageTextParser::Step(bool& ended) {
    recordLine_ = line_;
    if (pos_ >= view_.size()) return EndOfText(ended);
    const uint8_t lead = view_[pos_];
    if (lead != ':' && lead != 'S') return SkipBlankLine();

    ByteReader reader(view_.subspan(pos_ + 1));
    DecodedRecord record;
    uint32_t error = lead == ':' ? ReadIntelRecord(reader, scratch_, record)
                                 : ReadSRecord(reader, scratch_, record);
    if (error != QelOK) return Fail(error, QelHEXFAULT_BAD_RECORD);
    pos_ += 1 + reader.position();
    lastLead_ = lead;
    countEndsText_ = false;
    // Data records are checked for their address first; every other record is checked
    // here, since a damaged base or end record would move or cut the data silently.
    if (record.role != RecordRole::Data && !record.checksumMatches) return Fail(QelHEX_CHECKSUM);
    if (record.role == RecordRole::End) {  // whatever follows is not part of the image
        ended = true;
        return QelOK;
    }
    // The line must end where the count says, before the record is believed.
    if ((error = EndRecordLine()) != QelOK) return error;
    if (record.role == RecordRole::Base) base_ = record.address;
    if (record.role == RecordRole::Count) return CheckCount(record);
    if (record.role != RecordRole::Data) return QelOK;
    // Intel offsets are relative to the last base; S-record addresses are absolute.
    if (lead == 'S') ++sDataRecords_;
    return ApplyData(lead == ':' ? uint64_t(base_) + record.address : record.address, record);
}

// The text may end without an end record only right after a count record that matched.
inline uint32_t ImageTextParser::EndOfText(bool& ended) {
    if (countEndsText_) {
        ended = true;
        return QelOK;
    }
    recordLine_ = 0;  // nothing on any line is wrong: something is missing after the last
    return Fail(QelHEX_MALFORMED,
                lastLead_ == 'S' ? QelHEXFAULT_NO_SREC_END : QelHEXFAULT_NO_INTEL_END);
}

// S5/S6 give the number of S1..S3 records before them, as wide as their address field.
inline uint32_t ImageTextParser::CheckCount(const DecodedRecord& record) {
    const uint64_t modulus = uint64_t(1) << (8 * record.addressBytes);
    if (sDataRecords_ % modulus != record.address) {
        return Fail(QelHEX_MALFORMED, QelHEXFAULT_SREC_COUNT);
    }
    countEndsText_ = true;
    return QelOK;
}

inline uint32_t ImageTextParser::ApplyData(uint64_t address, const DecodedRecord& record) {
    const size_t size = record.data.size();
    if (address >= kAddressSpace || address + size > kAddressSpace) return Fail(QelHEX_ADDRESS);
    if (!record.checksumMatches) return Fail(QelHEX_CHECKSUM);
    if (size == 0) return QelOK;  // writes nothing, so it does not widen the range
    CopyData(uint32_t(address), record.data.data(), size);
    return QelOK;
}

// `size` bytes at an address checked to lie in the address space, size at least 1.
inline void ImageTextParser::CopyData(uint32_t address, const uint8_t* data, size_t size) {
    std::memcpy(image_.data() + address, data, size);
    const uint32_t last = uint32_t(address + size - 1);
    if (!anyData_) {
        low_ = address;
        high_ = last;
        anyData_ = true;
    } else {
        low_ = std::min(low_, address);
        high_ = std::max(high_, last);
    }
}

// Most of a text is data records of one shape: S1..S3 or Intel type 00, every character a
// digit, the checksum right, the address in range, the line end right after the record and as
// the lines before. A run of such records is read here with the parse's state in locals (the
// copies into the image could otherwise alias every member), with the same effect as the
// general step. Anything else, faults included, ends the run and is left to the general step,
// which reads the record again and reports what is wrong with it. Returns the records read.
inline size_t ImageTextParser::ReadUsualRecords() {
    if (lineEnd_ == LineEnd::Unknown) return 0;  // the general step learns it from the first line
    const uint8_t* const text = view_.data();
    const size_t size = view_.size();
    uint8_t* const image = image_.data();
    const LineEndShape lineEnd{lineEnd_ == LineEnd::Lf ? size_t(1) : size_t(2)};
    const uint32_t base = base_;
    size_t pos = pos_;
    uint32_t low = anyData_ ? low_ : UINT32_MAX;
    uint32_t high = anyData_ ? high_ : 0;
    uint32_t sRecords = sDataRecords_;
    uint8_t lead = 0;
    size_t records = 0;
    // A bound on the run, so that a stop is seen within a few milliseconds of any text.
    for (; records < kRecordsPerRun; ++records) {
        const uint8_t* const at = text + pos;
        const size_t left = size - pos;
        UsualRecord record = ReadSixteenByteRecord(at, left, lineEnd, base);
        if (record.length == 0) record = ReadOtherUsualRecord(at, left, lineEnd, base);
        if (record.length == 0) break;
        if (record.size == kCommonRecordSize)  // most records: a copy of known size, no call
            std::memcpy(image + record.address, record.bytes, kCommonRecordSize);
        else
            std::memcpy(image + record.address, record.bytes, record.size);
        low = std::min(low, record.address);
        high = std::max(high, record.address + record.size - 1);
        sRecords += at[0] == 'S' ? 1 : 0;
        lead = at[0];
        pos += record.length;
    }
    if (records == 0) return 0;
    pos_ = pos;
    line_ += uint32_t(records);
    low_ = low;
    high_ = high;
    anyData_ = true;
    sDataRecords_ = sRecords;
    lastLead_ = lead;
    countEndsText_ = false;
    return records;
}

// After a record: optional blanks, then a line end or the end of the text. Anything else
// means the count did not cover the whole record, which could hide data.
inline uint32_t ImageTextParser::EndRecordLine() {
    while (pos_ < view_.size() && (view_[pos_] == ' ' || view_[pos_] == '\t')) ++pos_;
    if (pos_ >= view_.size()) return QelOK;  // the next step decides on the end of the text
    if (view_[pos_] == '\n') return AcceptLineEnd(LineEnd::Lf, 1);
    if (view_[pos_] == '\r') {
        if (pos_ + 1 < view_.size() && view_[pos_ + 1] == '\n')
            return AcceptLineEnd(LineEnd::CrLf, 2);
        return Fail(QelHEX_MALFORMED, QelHEXFAULT_LINE_END);  // CR without LF
    }
    return Fail(QelHEX_MALFORMED, QelHEXFAULT_BAD_RECORD);
}

// Only a line of nothing but blanks is skipped. Anything else that does not start like a
// record (a comment, a record shifted by a blank, a damaged lead character) could be data
// that would go missing.
inline uint32_t ImageTextParser::SkipBlankLine() {
    size_t at = pos_;
    while (at < view_.size() && (view_[at] == ' ' || view_[at] == '\t')) ++at;
    if (at < view_.size() && view_[at] != '\n' && view_[at] != '\r')
        return Fail(QelHEX_MALFORMED, QelHEXFAULT_NOT_A_RECORD);
    pos_ = at;
    if (pos_ >= view_.size()) return QelOK;  // the next step decides on the end of the text
    if (view_[pos_] == '\n') return AcceptLineEnd(LineEnd::Lf, 1);
    if (pos_ + 1 < view_.size() && view_[pos_ + 1] == '\n') return AcceptLineEnd(LineEnd::CrLf, 2);
    return Fail(QelHEX_MALFORMED, QelHEXFAULT_LINE_END);  // CR without LF
}

inline uint32_t ImageTextParser::AcceptLineEnd(LineEnd seen, size_t width) {
    if (lineEnd_ == LineEnd::Unknown) lineEnd_ = seen;
    if (seen != lineEnd_) return Fail(QelHEX_MALFORMED, QelHEXFAULT_LINE_END);
    pos_ += width;
    ++line_;
    return QelOK;
}

// Keeps where and why the parse failed; returns the code.
inline uint32_t ImageTextParser::Fail(uint32_t code, uint32_t fault) {
    faultLine_ = recordLine_;
    fault_ = fault;
    return code;
}

ParseResult ParseImageText(std::span<const uint8_t> text, std::span<uint8_t> image,
                           const std::atomic<bool>& stop) {
    return ImageTextParser(text, image).Finish(stop);
}

}  // namespace qel::files
