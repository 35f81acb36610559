/*
 * Holds the window's own messages in English and Japanese and looks one up by id for the chosen
 * language. TextOf hands the table to TextIn, which scans the rows in order and returns the first
 * matching row's text, or "" when the id has no row.
 */
#include "shell_texts.h"

#include "text_table.h"

namespace qelshell {
namespace {

// Each pair gives the English text first and the Japanese second. Row order does not matter
// because the lookup searches by id. WriterFirmwareOld and SingleFirmwareOld share their English
// text but differ in Japanese, so they stay separate ids. An embedded "\n" starts a second line of
// the message.
constexpr TextRow<ShellText> kTexts[] = {
    {ShellText::QuitQuestion, {" May I finish a program? ", " プログラムを終了していいですか？ "}},
    {ShellText::NotAvailable,
     {"This command is not available yet in this version.",
      "このコマンドはこのバージョンではまだ使用できません。"}},
    {ShellText::UsbError,
     {"A USB communications error happened. \nActivate graphical interface program again.",
      "USB 通信でエラーが起きました \nGUIプログラムを再起動して下さい "}},
    {ShellText::NandHardwareBroke,
     {"A reading error happened in NANDFlash  \nHardware broke down  ",
      "NAND Flash で読込みエラーが起きました \nハードウェアが故障しました "}},
    {ShellText::NandDefaultRemoved,
     {"A reading error happened in NANDFlash  \nDefault SET file is removed ",
      "NAND Flash で読込みエラーが起きました \nデフォルトセッティングファイルを削除します "}},
    {ShellText::FlashOpenNg, {"Flash Open NG.", "Flash Open NG."}},
    {ShellText::LinkLostHint,
     {"The writer commands stay off until the link works again: check the USB cable and the "
      "writer's power, then choose Reconnect.",
      "ライターとの通信が回復するまでライターのコマンドは使用できません。USB ケーブルと"
      "ライターの電源を確認してから「再接続」を選んで下さい。"}},
    {ShellText::NoWriterSession,
     {"No session with the writer. Choose Reconnect.",
      "ライターとのセッションがありません。「再接続」を選んで下さい。"}},
    {ShellText::WriterFirmwareOld,
     {"Renew it because firmware version is old.",
      "GANG ファームウェアバージョンが古いので更新して下さい"}},
    {ShellText::SingleFirmwareOld,
     {"Renew it because firmware version is old.",
      "ファームウェアバージョンが古いので更新して下さい"}},
    {ShellText::UnitVersionsDiffer,
     {"Renew it because KV version is different.",
      "KV バージョンが異なっていますので更新して下さい"}},
    {ShellText::UnitFirmwareOld,
     {"Renew it because KV firmware version is old.",
      "KV ファームウェアバージョンが古いので更新して下さい"}},
    {ShellText::StartTimeout,
     {"A time-out occurred. Confirm Power switch configuration \nRestart a target and the GUI",
      "タイムアウトが発生しました  Powerスイッチ設定を確認して "
      "\nターゲット、GUIを再起動してください"}},
    {ShellText::NandWriteBroke,
     {"The error writed with NANDFlash happened \nHardware broke down  ",
      "NAND Flash で書込みエラーが起きました \nハードウェアが故障しました "}},
    {ShellText::AbnormalSetErased,
     {"A reading error happened in NANDFlash  \nAbnormal SET file is erased.  ",
      "NAND Flash で読込みエラーが起きました \n異常セッティングファイルを消去します "}},
    {ShellText::ReadError, {"A reading error happened ", "読込みエラーが起きました "}},
    {ShellText::WriteError, {"A write error happened ", "書込みエラーが起きました "}},
};

}  // namespace

// The search is linear over the table's 17 rows on every call, and the returned pointer refers to
// the constant table.
const char* TextOf(ShellText id, Language language) {
    return TextIn(kTexts, id, language);
}

}  // namespace qelshell
