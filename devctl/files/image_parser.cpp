#include "files/image_parser.h"

#include <algorithm>
#include <cstring>

#include "files/image_record.h"
#include "util/byte_io.h"

namespace qel::files {
namespace {

enum class LineEnd : uint8_t { Unknown, Lf, CrLf };

class ImageTextParser {
  public:
    ImageTextParser(std::span<const uint8_t> text, std::span<uint8_t> image)
        : text_(text), image_(image) {}

    ParseResult Run(const std::atomic<bool>& stop) {
        ParseResult result;
        if (image_.size() < kAddressSpace) {
            result.error = QelHEX_READ_FAILED;
            return result;
        }
        bool ended = false;
        while (!ended && result.error == QelOK) {
            if (stop.load(std::memory_order_relaxed)) {
                result.stopped = true;
                return result;
            }
            result.error = Step(ended);
        }
        if (result.error == QelOK && !anyData_) result.error = QelHEX_NO_DATA;
        result.lowAddress = low_;
        result.highAddress = high_;
        if (result.error != QelOK) {
            result.line = faultLine_;
            result.fault = fault_;
        }
        return result;
    }

  private:
    // One record, or one blank line.
    uint32_t Step(bool& ended) {
        recordLine_ = line_;
        if (pos_ >= text_.size()) return EndOfText(ended);
        const uint8_t lead = text_[pos_];
        if (lead != ':' && lead != 'S') return SkipBlankLine();

        ByteReader reader(text_.subspan(pos_ + 1));
        DecodedRecord record;
        uint32_t error = lead == ':' ? ReadIntelRecord(reader, scratch_, record)
                                     : ReadSRecord(reader, scratch_, record);
        if (error != QelOK) return Fail(error, QelHEXFAULT_BAD_RECORD);
        pos_ += 1 + reader.position();
        lastLead_ = lead;
        countEndsText_ = false;
        // Data records are checked for their address first; every other record is checked
        // here, since a damaged base or end record would move or cut the data silently.
        if (record.role != RecordRole::Data && !record.checksumMatches)
            return Fail(QelHEX_CHECKSUM);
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
    uint32_t EndOfText(bool& ended) {
        if (countEndsText_) {
            ended = true;
            return QelOK;
        }
        recordLine_ = 0;  // nothing on any line is wrong: something is missing after the last
        return Fail(QelHEX_MALFORMED,
                    lastLead_ == 'S' ? QelHEXFAULT_NO_SREC_END : QelHEXFAULT_NO_INTEL_END);
    }

    // S5/S6 give the number of S1..S3 records before them, as wide as their address field.
    uint32_t CheckCount(const DecodedRecord& record) {
        const uint64_t modulus = uint64_t(1) << (8 * record.addressBytes);
        if (sDataRecords_ % modulus != record.address) {
            return Fail(QelHEX_MALFORMED, QelHEXFAULT_SREC_COUNT);
        }
        countEndsText_ = true;
        return QelOK;
    }

    uint32_t ApplyData(uint64_t address, const DecodedRecord& record) {
        const size_t size = record.data.size();
        if (address >= kAddressSpace || address + size > kAddressSpace) return Fail(QelHEX_ADDRESS);
        if (!record.checksumMatches) return Fail(QelHEX_CHECKSUM);
        if (size == 0) return QelOK;  // writes nothing, so it does not widen the range
        std::memcpy(image_.data() + address, record.data.data(), size);
        const uint32_t first = uint32_t(address);
        const uint32_t last = uint32_t(address + size - 1);
        if (!anyData_) {
            low_ = first;
            high_ = last;
            anyData_ = true;
        } else {
            low_ = std::min(low_, first);
            high_ = std::max(high_, last);
        }
        return QelOK;
    }

    // After a record: optional blanks, then a line end or the end of the text. Anything else
    // means the count did not cover the whole record, which could hide data.
    uint32_t EndRecordLine() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
        if (pos_ >= text_.size()) return QelOK;  // the next step decides on the end of the text
        if (text_[pos_] == '\n') return AcceptLineEnd(LineEnd::Lf, 1);
        if (text_[pos_] == '\r') {
            if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n')
                return AcceptLineEnd(LineEnd::CrLf, 2);
            return Fail(QelHEX_MALFORMED, QelHEXFAULT_LINE_END);  // CR without LF
        }
        return Fail(QelHEX_MALFORMED, QelHEXFAULT_BAD_RECORD);
    }

    // Only a line of nothing but blanks is skipped. Anything else that does not start like a
    // record (a comment, a record shifted by a blank, a damaged lead character) could be data
    // that would go missing.
    uint32_t SkipBlankLine() {
        size_t at = pos_;
        while (at < text_.size() && (text_[at] == ' ' || text_[at] == '\t')) ++at;
        if (at < text_.size() && text_[at] != '\n' && text_[at] != '\r')
            return Fail(QelHEX_MALFORMED, QelHEXFAULT_NOT_A_RECORD);
        pos_ = at;
        if (pos_ >= text_.size()) return QelOK;  // the next step decides on the end of the text
        if (text_[pos_] == '\n') return AcceptLineEnd(LineEnd::Lf, 1);
        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n')
            return AcceptLineEnd(LineEnd::CrLf, 2);
        return Fail(QelHEX_MALFORMED, QelHEXFAULT_LINE_END);  // CR without LF
    }

    uint32_t AcceptLineEnd(LineEnd seen, size_t width) {
        if (lineEnd_ == LineEnd::Unknown) lineEnd_ = seen;
        if (seen != lineEnd_) return Fail(QelHEX_MALFORMED, QelHEXFAULT_LINE_END);
        pos_ += width;
        ++line_;
        return QelOK;
    }

    // Keeps where and why the parse failed; returns the code.
    uint32_t Fail(uint32_t code, uint32_t fault = QelHEXFAULT_NONE) {
        faultLine_ = recordLine_;
        fault_ = fault;
        return code;
    }

    std::span<const uint8_t> text_;
    std::span<uint8_t> image_;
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

}  // namespace

ParseResult ParseImageText(std::span<const uint8_t> text, std::span<uint8_t> image,
                           const std::atomic<bool>& stop) {
    return ImageTextParser(text, image).Run(stop);
}

}  // namespace qel::files
