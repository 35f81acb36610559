/*
 * Turns a loader fault into an English or Japanese sentence. A table is searched by reason. A
 * reason not in the table falls back to the loader's code text, with the line added through
 * kOnLine when the fault carries one.
 */
#include "load_fault_texts.h"

#include "ui_texts.h"

namespace qelcli {
namespace {

struct FaultRow {
    uint32_t reason;
    const char* english;  // {0}: the line
    const char* japanese;
};

// Some rows have no {0}, but each row is filled with the line number all the same.
constexpr FaultRow kFaultTexts[] = {
    {QelHEXFAULT_NOT_A_RECORD,
     "line {0} is neither blank nor a record (records start with ':' or 'S' in the first column)",
     "{0} 行目は空行でもレコードでもありません（レコードは行頭の ':' または 'S' で始まります）"},
    {QelHEXFAULT_BAD_RECORD,
     "the record on line {0} is damaged (a character that is no hexadecimal digit, a record cut "
     "short, or text after it)",
     "{0} 行目のレコードが壊れています（16 進数字でない文字、途中で切れたレコード、またはレコードの"
     "後ろの文字）"},
    {QelHEXFAULT_LINE_END, "line {0} ends with a lone CR, or differently from the lines before it",
     "{0} 行目の行末が CR だけか、前の行と異なります"},
    {QelHEXFAULT_NO_INTEL_END, "the file ends without its end-of-file record (:00000001FF)",
     "ファイルがエンドレコード（:00000001FF）なしで終わっています"},
    {QelHEXFAULT_NO_SREC_END,
     "the file ends without a termination record (S7, S8 or S9) and without an S5/S6 count record",
     "ファイルが終了レコード（S7、S8、S9）も S5/S6 カウントレコードもなしで終わっています"},
    {QelHEXFAULT_SREC_COUNT,
     "the count record on line {0} does not match the number of data records before it (records "
     "are missing or repeated)",
     "{0} 行目のカウントレコードがその前のデータレコードの数と一致しません（レコードの欠落または"
     "重複）"},
};

// Used only for the fallback, never matched by reason: {0} is the code text and {1} is the line.
constexpr FaultRow kOnLine = {QelHEXFAULT_NONE, "{0} (line {1})", "{0}（{1} 行目）"};

const char* Pick(const FaultRow& row, Language language) {
    return language == Language::kJapanese ? row.japanese : row.english;
}

}  // namespace

std::string DescribeLoadFault(const std::string& codeText, const HexLoadFault& fault,
                              Language language) {
    const std::string line = std::to_string(fault.Line);
    // The first row whose reason matches wins.
    for (const FaultRow& row : kFaultTexts)
        if (row.reason == fault.Reason) return FillPlaceholders(Pick(row, language), {line});
    if (fault.Line == 0) return codeText;
    return FillPlaceholders(Pick(kOnLine, language), {codeText, line});
}

}  // namespace qelcli
