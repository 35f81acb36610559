/*
 * Converts the library's fixed-size progress record into a Record. The two text fields are bounded
 * by their array size, and the numeric fields are copied as they are.
 */
#include "record.h"

#include <cstring>

namespace qel::commands {
namespace {

std::string FieldText(const char* field, size_t size) {
    // strnlen stops at the field size, so a field with no NUL still yields at most size
    // characters.
    return std::string(field, strnlen(field, size));
}

}  // namespace

Record CopyRecord(const ProgressRecord& raw) {
    Record record;
    record.title = FieldText(raw.Title, sizeof raw.Title);
    record.text = FieldText(raw.Text, sizeof raw.Text);
    record.seq = raw.Seq;
    record.err = raw.Err;
    record.dstSts = raw.DstSts;
    record.dstCmd = raw.DstCmd;
    record.val = raw.Val;
    record.max = raw.Max;
    record.final = raw.Final;
    return record;
}

bool FetchRecord(SessionBlock& session, Record& record) {
    ProgressRecord* raw = QelFlshGetProg(&session);
    if (!raw) return false;
    record = CopyRecord(*raw);
    raw->Final = 0;
    raw->DstSts = 0;
    raw->DstCmd = 0;
    return true;
}

}  // namespace qel::commands
