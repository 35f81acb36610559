/*
 * Holds the file commands' texts in English and Japanese, in a table looked up by id and language
 * through TextIn, and formats them printf-style into std::string. Paths, names and details are
 * filled through %s, and slot numbers through %02d. The numbered %1$s and %2$02d arguments let the
 * Japanese sentence put the slot before the name while the caller passes its arguments in one
 * order.
 */
#include "file_texts.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "text_table.h"

namespace qelshell {
namespace {

// Each row pairs an id with its two texts. The caller fixes the argument order. For example,
// DeleteQuestion and RegisterQuestion both take the name first and the slot number second, in
// either language.
constexpr TextRow<FileText> kTexts[] = {
    {FileText::PrmFilter, {"Parameter files(*.prs)", "ﾊﾟﾗﾒｰﾀﾌｧｲﾙ(*.prs)"}},
    {FileText::PrmChoose, {"Choose a parameter file", "パラメータファイルを選択してください"}},
    {FileText::PrmRegisterQuestion, {"May I register %s ? ", " %s を登録していいですか？"}},
    {FileText::PrmRegisterCaption, {"%s / Parameter registration", "%s / ﾊﾟﾗﾒｰﾀ 登録"}},
    {FileText::PrmNotReadable,
     {"%s could not be read as a parameter file.\nChoose a parameter file (.prs).",
      "%s "
      "はパラメータファイルとして読めませんでした。\nパラメータファイル(.prs)を選択して下さい。"}},
    {FileText::PrmChecksum, {"It is a checksum, error", "チェックサム・エラーです"}},
    {FileText::PrmVersion,
     {"It doesn't cope with this parameter file. \n Upgrade the GUI.  ",
      "このパラメータファイルには対応していません。　\nGUIをバージョンアップして下さい。"}},
    {FileText::PrmOverwriteQuestion,
     {" %s has already been registered  May I overwrite it? ",
      " パラメータファイルのバージョンが更新されます　上書きしていいですか？"}},
    {FileText::SetFilter, {"Setting files(*.set)", "ｾｯﾃｨﾝｸﾞﾌｧｲﾙ(*.set)"}},
    {FileText::SetMissingQuestion,
     {"SET File doesn't exist. Do you continue the management? ",
      "セッティングファイルが存在しません 処理を続けますか？"}},
    {FileText::SetMissingCaption, {"Confirmation", "Confirmation"}},
    {FileText::SetPrmAbsent,
     {"A parameter file doesn't exist", "パラメータファイルが存在しません"}},
    {FileText::SetVersion,
     {"It doesn't cope with this setting file. \n Upgrade the GUI.  ",
      "このセッティングファイルには対応していません。　\nGUIをバージョンアップして下さい。"}},
    {FileText::SetWrongSize,
     {"%s is not a setting file: it holds %s bytes, a setting file 16384.",
      "%s はセッティングファイルではありません（%s バイト。セッティングファイルは 16384 "
      "バイトです）。"}},
    {FileText::SetNotSetting,
     {"%s is not a setting file.", "%s はセッティングファイルではありません。"}},
    {FileText::SetCannotRead, {"%s could not be read: %s", "%s を読めませんでした: %s"}},
    {FileText::SetForSingleWriter,
     {"%s was made for the single writer and cannot be used in this writer.",
      "%s はシングルライター用のセッティングファイルのため、このライターでは使用できません。"}},
    {FileText::CannotWrite,
     {"%s could not be written: %s\nAn existing file of that name was left as it was.",
      "%s に書き込めませんでした: %s\n同じ名前の既存のファイルはそのまま残っています。"}},
    {FileText::WarningCaption, {"Warning", "警告"}},
    {FileText::ChooseNumber, {"Choose a number", "No を選択して下さい"}},
    {FileText::InputSetName, {"Input SET filename", "セッティングファイル名を入力して下さい"}},
    {FileText::SlotEmpty,
     {" [%02d] a doesn't exist ", "[%02d] はセッティングファイルがありません"}},
    {FileText::DeleteCaption, {"SET File Delete", "セッティングファイル削除"}},
    {FileText::DeleteQuestion,
     {"May I delete %1$s [%2$02d] ?", "[%2$02d] %1$s を削除してよろしいですか？"}},
    {FileText::FetchCaption, {"SET File Uoload", "セッティングファイルアップロード"}},
    {FileText::DefaultNotOverwritten,
     {"[%02d] It can't be overwritten to Default SET file",
      "[%02d] デフォルトセッティングファイルへの上書きはできません"}},
    {FileText::RegisterRefusedCaption, {"SET file Registration ", "セッティングファイル登録"}},
    {FileText::RegisterQuestion,
     {"May I overwrite it to %1$s [%2$02d] ?", "[%2$02d] %1$s へ上書きしてよろしいですか？"}},
    {FileText::RegisterCaption, {"SET File Registration", "セッティングファイル登録"}},
    {FileText::SetNameTooLong,
     {"SET file name is to 32 bytes", "セッティングファイル名は32バイトまでです"}},
    {FileText::LogHeading, {"%s OK / NG Count : ", "%s  OK / NG  数 : "}},
    {FileText::LogMessageColumn, {"Message", "ﾒｯｾｰｼﾞ"}},
    {FileText::LogSaveLine, {"%s OK/NG Count :  %d / %d \r\n", "%s OK/NG 数 :  %d / %d \r\n"}},
    {FileText::LogClearQuestion, {"May I delete it ?", "削除してよろしいですか？"}},
    {FileText::LogClearCaption, {"Log history information delete", "ﾛｸﾞ履歴情報削除"}},
    {FileText::AllFilesFilter, {"All Files(*.*)", "All Files(*.*)"}},
};

}  // namespace

const char* TextOf(FileText id, Language language) {
    return TextIn(kTexts, id, language);
}

// The text is formatted in two passes. The first vsnprintf, given a null buffer, only measures.
// The second writes into a buffer one byte larger for the terminator.
std::string FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The first pass consumes a va_list, so this copy, made beforehand, feeds the second pass.
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // A negative size from a format or encoding error leaves a one-byte zeroed buffer, so the
    // result is an empty string.
    std::vector<char> text(size_t(size < 0 ? 0 : size) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    // For example, "%s" with "ab" measures 2, allocates 3 and returns "ab". The string stops at
    // the first null.
    return text.data();
}

}  // namespace qelshell
