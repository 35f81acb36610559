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
        return result;
    }

  private:
    // One record, or one line that is not a record.
    uint32_t Step(bool& ended) {
        if (pos_ >= text_.size()) return QelHEX_MALFORMED;  // no end record
        const uint8_t lead = text_[pos_];
        if (lead != ':' && lead != 'S') return SkipLine();

        ByteReader reader(text_.subspan(pos_ + 1));
        DecodedRecord record;
        uint32_t error = lead == ':' ? ReadIntelRecord(reader, scratch_, record)
                                     : ReadSRecord(reader, scratch_, record);
        if (error != QelOK) return error;
        pos_ += 1 + reader.position();
        if (record.role == RecordRole::End) {  // whatever follows is not part of the image
            ended = true;
            return QelOK;
        }
        // The line must end where the count says, before the record is believed.
        if ((error = EndRecordLine()) != QelOK) return error;
        if (record.role == RecordRole::Base) base_ = record.address;
        if (record.role != RecordRole::Data) return QelOK;
        // Intel offsets are relative to the last base; S-record addresses are absolute.
        return ApplyData(lead == ':' ? uint64_t(base_) + record.address : record.address, record);
    }

    uint32_t ApplyData(uint64_t address, const DecodedRecord& record) {
        const size_t size = record.data.size();
        if (address >= kAddressSpace || address + size > kAddressSpace) return QelHEX_ADDRESS;
        if (!record.checksumMatches) return QelHEX_CHECKSUM;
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
        if (pos_ >= text_.size()) return QelOK;  // the next step reports the missing end record
        if (text_[pos_] == '\n') return AcceptLineEnd(LineEnd::Lf, 1);
        if (text_[pos_] == '\r') {
            if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n')
                return AcceptLineEnd(LineEnd::CrLf, 2);
            return QelHEX_MALFORMED;  // CR without LF
        }
        return QelHEX_MALFORMED;
    }

    // A line that is not a record (comment, blank line) is skipped up to its own LF. It must
    // hold no lone CR: in a CR-only text "the next LF" would lie records further on.
    uint32_t SkipLine() {
        const auto rest = text_.subspan(pos_);
        const auto* lf = static_cast<const uint8_t*>(std::memchr(rest.data(), '\n', rest.size()));
        if (lf == nullptr) return QelHEX_MALFORMED;  // text ends without an end record
        const size_t length = size_t(lf - rest.data());
        const bool crLf = length > 0 && rest[length - 1] == '\r';
        const size_t body = crLf ? length - 1 : length;
        if (std::memchr(rest.data(), '\r', body) != nullptr) return QelHEX_MALFORMED;
        pos_ += length;
        return AcceptLineEnd(crLf ? LineEnd::CrLf : LineEnd::Lf, 1);
    }

    uint32_t AcceptLineEnd(LineEnd seen, size_t width) {
        if (lineEnd_ == LineEnd::Unknown) lineEnd_ = seen;
        if (seen != lineEnd_) return QelHEX_MALFORMED;  // mixed line ends
        pos_ += width;
        return QelOK;
    }

    std::span<const uint8_t> text_;
    std::span<uint8_t> image_;
    size_t pos_ = 0;
    uint32_t base_ = 0;
    LineEnd lineEnd_ = LineEnd::Unknown;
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
