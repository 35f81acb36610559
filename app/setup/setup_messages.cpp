/*
 * Keeps the English and Japanese pattern of each setup message in one table and finds a pattern by
 * its identifier. It fills the numbered placeholders with a fault's argument strings.
 * SetupMessenger ties these together: it renders a fault in its fixed language, passes it to an
 * optional sink with the warning caption and an error icon, and returns the text. Fault only packs
 * an identifier with its arguments; the arguments first meet the pattern in Render.
 */
#include "setup/setup_messages.h"

#include <algorithm>
#include <iterator>

namespace qel::setup {
namespace {

// Both texts are string literals, so the views TextOf returns stay valid for the whole program.
struct TextRow {
    SetupText id;
    const char* english;
    const char* japanese;
};

// The first four rows are the system's own texts and stand as they are.
constexpr TextRow kTexts[] = {
    {SetupText::kWarningCaption, "Warning", "警告"},
    {SetupText::kResetVectorRejected, "Reset Vector Address", "Reset Vector アドレスが不正です"},
    {SetupText::kExtensionTimeIllegal, "Extension Time is illegal", "延長時間が不正です"},
    {SetupText::kExtensionWaitTimeIllegal, "Extension Wait Time is illegal",
     "延長 WAIT 時間が不正です"},
    {SetupText::kSettingNameEmpty, "Input SET filename.",
     "セッティングファイル名を入力してください"},
    {SetupText::kSettingNameTooLong, "SET filename is to 32 bytes.",
     "セッティングファイル名は32バイトまでです"},
    {SetupText::kSettingNameBlank, "A blank is invalid with SET filename.",
     "セッティングファイル名で空白は無効です"},
    {SetupText::kImageTooShort,
     "The parameter image holds only {0} bytes; a parameter image has 16384. Read the parameter "
     "file again.",
     "パラメータイメージが {0} バイトしかありません（16384 バイト必要です）。パラメータファイルを"
     "読み直してください。"},
    {SetupText::kImageCrcMismatch,
     "The parameter file is damaged: it records CRC-32 {0}, its content gives {1}. Use an "
     "undamaged copy of the file.",
     "パラメータファイルが壊れています（記録された CRC-32 {0}、内容から計算した値 {1}）。"
     "壊れていないファイルを使ってください。"},
    {SetupText::kImageVersionUnsupported,
     "The parameter file has format version {0}; versions up to 6 are supported. Use a parameter "
     "file of a supported version.",
     "パラメータファイルの形式バージョン {0} には対応していません（6 まで）。対応するバージョンの"
     "パラメータファイルを使ってください。"},
    {SetupText::kFamilyUnsupported,
     "The parameter file is for device family {0}; families 1, 2 and 3 are supported. Use "
     "another parameter file.",
     "パラメータファイルのデバイスファミリ {0} には対応していません（1、2、3）。別のパラメータ"
     "ファイルを使ってください。"},
    {SetupText::kInterfaceIndexOutOfRange,
     "The parameter file names interface record {0}, but it has records 0 to 7 only. Use another "
     "parameter file.",
     "パラメータファイルが通信方式レコード {0} を指定していますが、レコードは 0～7 しかありません。"
     "別のパラメータファイルを使ってください。"},
    {SetupText::kDeviceIndexOutOfRange,
     "Device {0} is outside the device table (0 to 31). Choose the target device again.",
     "デバイス {0} はデバイステーブルの範囲外です（0～31）。ターゲットデバイスを選び直して"
     "ください。"},
    {SetupText::kDeviceRecordUnused,
     "Device record {0} is not used in this parameter file. Choose the target device again.",
     "デバイスレコード {0} はこのパラメータファイルでは使われていません。ターゲットデバイスを"
     "選び直してください。"},
    {SetupText::kBlockCountOutOfRange,
     "Device record {0} declares {1} blocks; a setting holds 1 to 1024. Use another parameter "
     "file.",
     "デバイスレコード {0} のブロック数 {1} は不正です（1～1024）。別のパラメータファイルを"
     "使ってください。"},
    {SetupText::kBlockTableOutOfRange,
     "The blocks of device record {0} (table entries {1} to {2}) lie outside the block table of "
     "1024 entries. Use another parameter file.",
     "デバイスレコード {0} のブロック（テーブル項目 {1}～{2}）が 1024 項目のブロックテーブルの"
     "範囲外です。別のパラメータファイルを使ってください。"},
    {SetupText::kEndBlockOutOfRange,
     "End block {0} is outside the device's blocks 0 to {1}. Choose the end block again.",
     "終了ブロック {0} はデバイスのブロック 0～{1} の範囲外です。終了ブロックを選び直して"
     "ください。"},
    {SetupText::kStartBlockOutOfRange,
     "Start block {0} is outside 0 to the end block {1}. Choose the start block again.",
     "開始ブロック {0} は 0～終了ブロック {1} の範囲外です。開始ブロックを選び直してください。"},
    {SetupText::kParameterSetMissing,
     "Device record {0} names parameter set 0; sets are numbered from 1. Use another parameter "
     "file.",
     "デバイスレコード {0} がパラメータセット 0 を指定しています（セットは 1 から数えます）。"
     "別のパラメータファイルを使ってください。"},
    {SetupText::kParameterSetOutsideImage,
     "Parameter set {1} of device record {0} lies outside the parameter file. Use another "
     "parameter file.",
     "デバイスレコード {0} のパラメータセット {1} がパラメータファイルの範囲外です。別の"
     "パラメータファイルを使ってください。"},
    {SetupText::kExtraBlockOutsideImage,
     "Data block {0} ({1} bytes at offset {2}) lies outside the parameter file. Use another "
     "parameter file.",
     "データブロック {0}（オフセット {2} から {1} バイト）がパラメータファイルの範囲外です。"
     "別のパラメータファイルを使ってください。"},
    {SetupText::kOscillatorNotPositive,
     "The oscillator frequency {0} Hz cannot be used; it must be above 0 Hz. Set the frequency "
     "again.",
     "発振周波数 {0} Hz は使えません（0 Hz より大きい値が必要です）。周波数を設定し直して"
     "ください。"},
    {SetupText::kOperatingClockOutOfRange,
     "The operating clock (oscillator {0} Hz times multiplier {1}) cannot be used; it must be "
     "from 1 Hz to 4294967295 Hz. Set the frequency or the multiplier again.",
     "動作クロック（発振周波数 {0} Hz × 逓倍 {1}）は使えません（1 Hz～4294967295 Hz）。"
     "周波数または逓倍を設定し直してください。"},
    {SetupText::kEarlierLayoutPosition,
     "The setting names device position {0}, but the parameter file offers {1} devices. Choose "
     "the target device again.",
     "セッティングがデバイス位置 {0} を指定していますが、パラメータファイルのデバイスは {1} 個"
     "です。ターゲットデバイスを選び直してください。"},
};

// Searches the table from the top. Every current SetupText has a row, but an identifier without
// one yields the warning caption's row, so callers always get some text.
const TextRow& RowOf(SetupText id) {
    auto row = std::find_if(std::begin(kTexts), std::end(kTexts),
                            [id](const TextRow& r) { return r.id == id; });
    return row != std::end(kTexts) ? *row : kTexts[0];
}

}  // namespace

std::string_view TextOf(SetupText id, Language language) {
    const TextRow& row = RowOf(id);
    // Any language other than Japanese gets the English text.
    return language == Language::kJapanese ? row.japanese : row.english;
}

// The argument order sets the placeholder numbers: the first string fills {0}, the second fills
// {1}.
SetupFault Fault(SetupText text, std::initializer_list<std::string> args) {
    return SetupFault{text, std::vector<std::string>(args)};
}

std::string Render(const SetupFault& fault, Language language) {
    std::string_view pattern = TextOf(fault.text, language);
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // A placeholder is exactly an opening brace, one digit and a closing brace, so only
        // {0}..{9} can be filled and a form like {10} is copied literally. The Japanese texts pass
        // through byte by byte.
        const bool placeholder = pattern[i] == '{' && i + 2 < pattern.size() &&
                                 pattern[i + 1] >= '0' && pattern[i + 1] <= '9' &&
                                 pattern[i + 2] == '}';
        if (!placeholder) {
            out += pattern[i];
            continue;
        }
        // Patterns may use the arguments in any order; kParameterSetOutsideImage shows {1} before
        // {0}. A digit with no matching argument drops the placeholder and inserts nothing. For
        // example, "Device {0} is outside..." with the argument "40" becomes "Device 40 is
        // outside...".
        size_t arg = size_t(pattern[i + 1] - '0');
        if (arg < fault.args.size()) out += fault.args[arg];
        // Together with the loop's ++i, this steps past all three characters of the placeholder.
        i += 2;
    }
    return out;
}

// The text is rendered once and the same string is returned whether or not a sink exists. The
// caption comes from kWarningCaption in the messenger's language, and the icon is always kError.
std::string SetupMessenger::Report(const SetupFault& fault) const {
    std::string text = Render(fault, language_);
    if (sink_) {
        sink_->Show(SetupMessage{fault.text, text,
                                 std::string(TextOf(SetupText::kWarningCaption, language_)),
                                 MessageIcon::kError});
    }
    return text;
}

}  // namespace qel::setup
