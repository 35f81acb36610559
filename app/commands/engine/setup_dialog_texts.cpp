/*
 * Maps each setup dialog message id to its English and Japanese text through a constant table.
 * TextOf hands the table, the id and the language to TextIn, which picks the row and the column.
 */
#include "setup_dialog_texts.h"

#include "text_table.h"

namespace qelshell {
namespace {

// Each row holds the English text first and the Japanese one second. The FetchFailed texts contain
// a %s for the caller to format.
constexpr TextRow<SetupDialogText> kRows[] = {
    {SetupDialogText::PleaseSetupDevice,
     {"Please Setup Device.", "デバイスのセットアップを行って下さい。"}},
    {SetupDialogText::NoSession, {"スレッド不正", "スレッド不正"}},
    {SetupDialogText::OnTargetFrequencyIllegal,
     {" On Target The value of the frequency is illegal", " On Target 周波数の値が不正です "}},
    {SetupDialogText::MultipliedFrequencyIllegal,
     {" The value of the frequency after the multiplying is injustice. ",
      " 逓倍後の周波数の値が不正です "}},
    {SetupDialogText::SecurityFlagWarning,
     {"When this flag is set up, elimination can't be written in any more to the device, either",
      "このﾌﾗｸﾞを設定した場合、デバイスに対し消去も書込みもできなくなります"}},
    {SetupDialogText::AttentionCaption, {"Attention", "注意"}},
    {SetupDialogText::FetchFailed,
     {"The stored setting could not be read from the writer: %s\nChoose another setting with "
      "\"ｾﾚｸﾄ\" or Cancel.",
      "ライタからセッティングを読み込めませんでした: %s\n\"ｾﾚｸﾄ\" で別のセッティングを選ぶか、"
      "ｷｬﾝｾﾙ してください。"}},
};

}  // namespace

const char* TextOf(SetupDialogText id, Language language) {
    return TextIn(kRows, id, language);
}

}  // namespace qelshell
