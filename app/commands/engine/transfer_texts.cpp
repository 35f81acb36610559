/*
 * Maps message ids, loader error codes and chooser kinds to their texts through constant tables,
 * each searched from the top. TextOf hands the bilingual message table to TextIn, LoadErrorText
 * falls back to a generic text that carries the code, ProgramFileFilters turns each row's
 * ';'-separated pattern string into a FileFilter through Split, and ChoiceOf returns the row of
 * the asked chooser.
 */
#include "transfer_texts.h"

#include <algorithm>

#include "text_table.h"

namespace qelshell {
namespace {

// Each row pairs a TransferText with its text in both languages; TextIn picks by id and language,
// and the %s fields are filled by the caller in the order the enum's notes give.
constexpr TextRow<TransferText> kTexts[] = {
    {TransferText::WarningCaption, {"Warning ", "警告"}},
    {TransferText::NotHexFile,
     {"The file which was not a HEX file format was chosen",
      "HEXファイル形式でないファイルが選ばれました "}},
    {TransferText::ImageTooLarge,
     {"File beyond 4MByte can't handle it", "4MByte を超えたファイルは扱えません"}},
    {TransferText::FirmwareFileMissing,
     {"Because there was no arbitrary file, FW update couldn't be done ",
      "任意のファイルが無い為　FW更新は行えませんでした "}},
    {TransferText::FirmwareDone,
     {"The renewal of the firmware was completed.", "ﾌｧｰﾑｳｪｱの更新が完了しました "}},
    {TransferText::FileNotWritten,
     {"The file %s could not be written (%s).\nA file that was there is unchanged. Choose "
      "another folder or make room, then run the command again.",
      "ファイル %s を書き込めませんでした（%s）。\n元のファイルはそのままです。別のフォルダを"
      "選ぶか空き容量を確保してから、もう一度実行して下さい。"}},
    {TransferText::NoImageStored,
     {"The writer holds no program image. Download a HEX file first.",
      "ライターにプログラムイメージがありません。先にHEXファイルをダウンロードして下さい。"}},
    {TransferText::NoDefaultSetting,
     {"The writer has no default setting file. Send a setting file first (Setup).",
      "ライターにデフォルトセッティングファイルがありません。先にセッティングファイルを"
      "登録して下さい（セットアップ）。"}},
    {TransferText::ReadNotOffered,
     {"The current setting file does not allow reading the target.",
      "現在のセッティングファイルではターゲットをリードできません。"}},
    {TransferText::ReadRangeRefused,
     {"The read range of the setting file (%s bytes) does not fit the read buffer. Check the "
      "operation range in Setup.",
      "セッティングファイルのリード範囲（%s バイト）がリードバッファに入りません。"
      "セットアップで動作範囲を確認して下さい。"}},
    {TransferText::NoTransferBuffer,
     {"There was no memory for the transfer buffer. Close other programs and start this one "
      "again.",
      "転送バッファのメモリがありません。他のプログラムを終了してから、このプログラムを"
      "再起動して下さい。"}},
    {TransferText::FirmwareRefused,
     {"The writer did not take the firmware:\n%s",
      "ライターがファームウェアを受け付けません"
      "でした：\n%s"}},
};

// One loader error code and the fixed text shown for it.
struct LoadErrorRow {
    uint32_t code;
    const char* text;
};

// The loader's own codes 6 and 7 say more than the stored texts of 1 to 5.
constexpr LoadErrorRow kLoadErrors[] = {
    {1, " ファイル種別エラーです "},     {2, " Windows APIエラーです "},
    {3, " オーバーフローです "},         {4, " Kestrinファームではありません"},
    {5, " チェックサムエラーです "},     {6, " レコードが途中で切れています "},
    {7, " データレコードがありません "},
};

// The chooser text in both languages and one pattern string that Split breaks into the
// FileFilter's pattern list.
struct ProgramFilterRow {
    Bilingual text;
    const char* patterns;  // separated by ';'
};

// ProgramFileFilters returns these rows in this order; the second row's single "*" pattern matches
// any name.
constexpr ProgramFilterRow kProgramFilters[] = {
    {{"Hex files(*.hex;*.s)", "Hexﾌｧｲﾙ(*.hex;*.s)"}, "*.hex;*.s"},
    {{"All files(*.*)", "全てのﾌｧｲﾙ(*.*)"}, "*"},
};

// One chooser's single filter; `suffix` goes on as the FileChoice's third field.
struct ChoiceRow {
    Chooser chooser;
    Bilingual filter;
    const char* pattern;
    const char* suffix;
};

// One row for each of the three Chooser values; the firmware rows leave the suffix empty.
constexpr ChoiceRow kChoices[] = {
    {Chooser::SRecordFile, {"Motorola Hex files(*.s)", "ﾓﾄﾛｰﾗﾍｷｻ ﾌｧｲﾙ(*.s)"}, "*.s", "s"},
    {Chooser::GangFirmware,
     {"KVGANG firmware(kvgang_fw*.hex)", "ｷﾞｬﾝｸﾞﾌｧｰﾑ(kvgang_fw*.hex)"},
     "kvgang_fw*.hex",
     ""},
    {Chooser::UnitFirmware, {"KV firmware(kv_fw*.hex)", "KVﾌｧｰﾑ(kv_fw*.hex)"}, "kv_fw*.hex", ""},
};

// Splits at each ';' and drops empty pieces. Example "*.hex;*.s": ';' at 5 gives "*.hex", from
// becomes 6, the next find fails and is clamped to 9, giving "*.s", then from 10 ends the loop. An
// empty string gives an empty list, and ";;" or a trailing ';' adds nothing.
std::vector<std::string> Split(const std::string& patterns) {
    std::vector<std::string> out;
    size_t from = 0;
    while (from <= patterns.size()) {
        // Clamping a failed find to the string's end lets the last piece be taken, and the `<=`
        // above lets that pass run.
        const size_t to = std::min(patterns.find(';', from), patterns.size());
        if (to > from) out.push_back(patterns.substr(from, to - from));
        from = to + 1;
    }
    return out;
}

}  // namespace

const char* TextOf(TransferText id, Language language) {
    return TextIn(kTexts, id, language);
}

// Codes without a row, 0 or 9 for example, get a generic text with the code in decimal, so 9 gives
// "... (9) ".
std::string LoadErrorText(uint32_t code) {
    for (const LoadErrorRow& row : kLoadErrors)
        if (row.code == code) return row.text;
    return " 読込みエラーです (" + std::to_string(code) + ") ";
}

std::vector<FileFilter> ProgramFileFilters(Language language) {
    std::vector<FileFilter> filters;
    for (const ProgramFilterRow& row : kProgramFilters)
        filters.push_back({row.text.In(language), Split(row.patterns)});
    return filters;
}

// Returns a default FileChoice only if no row matches, which the three rows above rule out for the
// enum's three values.
FileChoice ChoiceOf(Chooser chooser, Language language) {
    for (const ChoiceRow& row : kChoices) {
        if (row.chooser == chooser) return {row.filter.In(language), row.pattern, row.suffix};
    }
    return {};
}

}  // namespace qelshell
