/*
 * Holds every user-facing text of the command line in English and Japanese, one kTexts row per
 * Text id with its kind, and builds messages from them. TextOf finds the row by a linear scan and
 * picks the language, and for counted English texts it picks the singular form when the count is
 * 1. FillPlaceholders then puts arguments into the numbered {0} to {9} marks. Say and SayCounted
 * do the lookup and the filling in one call. A text's mark numbers fix the order in which callers
 * pass arguments, whatever order the sentence uses.
 */
#include "ui_texts.h"

namespace qelcli {
namespace {

// One text in both languages. Rows are found by a linear scan, so a row's place in kTexts does not
// matter, and with two rows for one id the first wins. The strings are literals, so the views
// TextOf returns stay valid for the whole run.
struct TextRow {
    // The id that KindOf and TextOf match; a Text with no row gives kLabel and an empty text.
    Text id;
    // How the text is used, read by callers through KindOf. kPart texts are fragments without a
    // sentence of their own, such as "a number is expected". They fit into a placeholder of
    // another text, like the kFrame one "The set-up cannot be built: {0}", or stand as a socket's
    // detail in SocketResults.
    TextKind kind;
    // The texts may hold {0} to {9}, and a language may use them in another order. The Japanese of
    // kWritersNotStored, for example, puts {2} before {1}, because FillPlaceholders replaces each
    // mark by its index, not by its place.
    const char* english;
    // Returned only for Language::kJapanese; every other language gets the English text.
    const char* japanese;
    // The English text for one of what the text counts (a socket, a byte, a writer), where it
    // differs; Japanese counts alike for every number.
    const char* englishOne = nullptr;
};

using enum TextKind;

// Advice says what happened, then what to do in a sentence of its own at the end: the English
// one starts with what to do ("Check ...", "Run ..."), the Japanese one ends in 下さい.
constexpr TextRow kTexts[] = {
    {Text::kNoWriter, kAdvice,
     "No {0} writer is attached. Connect the writer (or start writer-sim) and run the command "
     "again.",
     "{0} ライタが接続されていません。ライタを接続して（または writer-sim "
     "を起動して）からコマンドを"
     "再実行して下さい。"},
    {Text::kWriterAmbiguous, kAdvice,
     "Several writers are attached ({0}). Choose one with --writer NAME.",
     "複数のライタが接続されています（{0}）。--writer NAME で一台を選んで下さい。"},
    {Text::kWriterUnknown, kAdvice,
     "No attached {0} writer is called '{1}'. Run '{2} list' to see the attached writers.",
     "'{1}' という {0} ライタは接続されていません。'{2} list' で接続中のライタを確認して下さい。"},
    {Text::kSeveralWritersDeviceOnly, kAdvice,
     "'{0}' runs on one writer at a time: several writers (--all, --writer more than once) take "
     "the device commands and the commands that store files ('image download', 'prm register', "
     "'set send', 'set delete', 'set default') only. Name one writer with --writer.",
     "'{0}' は一度に一台のライタで実行します。複数のライタ（--all、複数の --writer）はデバイス"
     "コマンドとファイルを格納するコマンド（'image download'、'prm register'、'set send'、"
     "'set delete'、'set default'）だけに使えます。--writer で一台を指定して下さい。"},
    {Text::kWriterNamedTwice, kAdvice, "The writer '{0}' is named twice. Name each writer once.",
     "ライタ '{0}' が二回指定されています。各ライタを一回だけ指定して下さい。"},
    {Text::kSerialWrapsAcrossWriters, kAdvice,
     "Serial numbers from {0} for {1} sockets on {2} writers would pass the end of their size "
     "and repeat numbers. Choose a start value with room for every socket.",
     "{0} から {2} 台のライタの {1} ソケット分のシリアル番号は その大きさの範囲を超えて番号が"
     "重複します。全ソケット分の余地がある開始値を指定して下さい。"},
    {Text::kWritersOk, kReport, "{0}: {1} writers, {2} sockets OK.",
     "{0}: ライタ {1} 台、{2} ソケット OK。"},
    {Text::kWritersNg, kReport, "{0}: {1} writers, {2} OK, {3} NG; not OK: {4}.",
     "{0}: ライタ {1} 台、OK {2}、NG {3}。問題のあったライタ: {4}。"},
    {Text::kWritersStored, kReport, "{0}: done on {1} writers.",
     "{0}: ライタ {1} 台で完了しました。"},
    {Text::kWritersNotStored, kAdvice,
     "{0}: done on {1} of {2} writers; not done on {3}. Check those writers with 'info' and run "
     "the command again for them.",
     "{0}: ライタ {2} 台中 {1} 台で完了、{3} では完了していません。それらのライタを 'info' "
     "で確認し、そのライタに対してコマンドを再実行して下さい。"},
    {Text::kSocketFault, kAdvice,
     "Socket {0} reported a fault when the writer started ({1}). Update the socket units' firmware "
     "('{2} firmware update --units FILE'), then run the command again.",
     "ソケット {0} がライタ起動時に異常を報告しました（{1}）。ソケットユニットのファームウェアを"
     "更新して（'{2} firmware update --units FILE'）再実行して下さい。"},
    {Text::kNoAnswer, kAdvice,
     "The writer did not answer for {0} s. Check the USB cable and the writer's power, then run "
     "the command again.",
     "ライタが {0} 秒間応答しません。USB ケーブルとライタの電源を確認して再実行して下さい。"},
    {Text::kLinkFailed, kAdvice,
     "The link to the writer failed (code {0}: {1}). Check the USB cable and the writer's power, "
     "then run the command again.",
     "ライタとの通信に失敗しました（コード {0}: {1}）。USB "
     "ケーブルとライタの電源を確認して再実行して下さい。"},
    {Text::kSessionOpenFailed, kAdvice,
     "The writer library could not open a session ({0}). Run the command again; if it fails again, "
     "reconnect the writer.",
     "ライタライブラリがセッションを開けませんでした（{0}"
     "）。再実行し、再び失敗する場合はライタを接続し直して下さい。"},
    {Text::kInterrupted, kAdvice,
     "Stopped by {0}. The writer completes the running operation by itself. Run the next command "
     "when you are ready: it waits until the writer has finished.",
     "{0} "
     "で中止しました。実行中の処理はライタが最後まで行います。次のコマンドはその終了を待ってから実"
     "行されるので、そのまま実行して下さい。"},
    {Text::kWriterBusyWaiting, kNote,
     "The writer is still busy with an earlier operation; waiting until it has finished.",
     "ライタは前の処理を実行中です。終了を待っています。"},
    {Text::kWriterBusy, kAdvice,
     "The writer is still busy with an earlier operation after {0} s ({1}). Wait until it has "
     "finished, then run the command again.",
     "ライタは {0} 秒経っても前の処理を実行中です（{1}）。終了を待ってから再実行して下さい。"},
    {Text::kMayBeStored, kAdvice,
     "The file had reached the writer, so it may have been stored. Check with '{0}' before sending "
     "it again.",
     "ファイルはライタに送信済みのため、保存されている可能性があります。再送信する前に '{0}' "
     "で確認して下さい。"},
    {Text::kFileNotFound, kAdvice, "'{0}' was not found. Check the path and run the command again.",
     "'{0}' が見つかりません。パスを確認して再実行して下さい。"},
    {Text::kCannotRead, kAdvice,
     "'{0}' cannot be read ({1}). Check the path and the permissions, then run the command again.",
     "'{0}' を読み込めません（{1}）。パスとアクセス権を確認して再実行して下さい。"},
    {Text::kLogWriteFailed, kAdvice,
     "The results log '{0}' could not take the line of socket {1} ({2}); the result above stands. "
     "Free space or repair the file, and note the missing line.",
     "結果ログ '{0}' にソケット {1} "
     "の行を書き込めませんでした（{2}"
     "）。上の結果は有効です。空き容量またはファイルを確認し、欠けた行を記録して下さい。"},
    {Text::kCannotWrite, kAdvice,
     "'{0}' could not be written ({1}); nothing was written. Check that the folder exists and is "
     "writable, then run the command again.",
     "'{0}' "
     "に書き込めませんでした（{1}"
     "）。何も書き込んでいません。フォルダが存在し書き込み可能か確認して再実行して下さい。"},
    {Text::kStandardOutputLost, kAdvice,
     "Standard output could not be written (a full disk, a closed pipe or a device error): the "
     "results are incomplete. Check where the output goes.",
     "標準出力に書き込めませんでした（ディスクの空き不足、閉じたパイプ、デバイスのエラー）。"
     "結果は不完全です。出力先を確認して下さい。"},
    {Text::kImageLoadFailed, kAdvice,
     "'{0}' is not a usable Intel HEX or S-record file: {1}. Correct the file, or choose another "
     "one.",
     "'{0}' は使用できる Intel HEX / S レコードファイルではありません: "
     "{1}。ファイルを修正するか、別のファイルを選んで下さい。"},
    {Text::kImageTooLarge, kAdvice,
     "'{0}' covers {1} bytes, more than the 4 MiB the writer takes. Choose an image of at most 4 "
     "MiB.",
     "'{0}' は {1} バイトあり、ライタが扱える 4MiB を超えています。4MiB "
     "以下のイメージを選んで下さい。"},
    {Text::kImageOutsideRange, kAdvice,
     "Warning: the data of '{0}' ({1}) lies outside the default setting's range {2}, so every "
     "socket will fail with it. Download an image for that range, or send a setting that covers "
     "the image.",
     "警告: '{0}' のデータ（{1}）はデフォルトのセッティングの範囲 {2} "
     "の外にあるため、このままでは全ソケットが失敗します。範囲に合うイメージをダウンロードするか、"
     "イメージを含むセッティングを送信して下さい。"},
    {Text::kNotParameterFile, kAdvice, "'{0}' is not a parameter file. Choose a .prs file.",
     "'{0}' はパラメータファイルではありません。.prs ファイルを選んで下さい。"},
    {Text::kParameterFileRefused, kFrame, "'{0}' cannot be used: {1}",
     "'{0}' は使用できません: {1}"},
    {Text::kNotSettingFile, kAdvice,
     "'{0}' is not a setting file: it holds {1} bytes, a setting file 16384. Choose a .set "
     "file.",
     "'{0}' はセッティングファイルではありません（{1} バイト。セッティングファイルは 16384 "
     "バイト）。.set ファイルを選んで下さい。",
     "'{0}' is not a setting file: it holds {1} byte, a setting file 16384. Choose a .set file."},
    {Text::kSettingTooNew, kAdvice,
     "'{0}' has format {1}, newer than this program knows (2). Upgrade the command line.",
     "'{0}' の形式 {1} はこのプログラムが扱える形式（2）より新しいです。コマンドラインを"
     "バージョンアップして下さい。"},
    {Text::kNotSettingImage, kAdvice,
     "'{0}' is not a setting file: its names and format are not those of a setting. Choose a "
     ".set file.",
     "'{0}' はセッティングファイルではありません（名前と形式がセッティングのものではありません）。"
     ".set ファイルを選んで下さい。"},
    {Text::kSettingForSingleWriter, kAdvice,
     "'{0}' is a setting of the single writer (it sets a supply voltage, the log, the button or "
     "extension times); nothing was sent. Build a setting for this writer with 'set build'.",
     "'{0}' はシングルライタ用のセッティングです（電源電圧、ログ、ボタン、延長時間のいずれかを"
     "設定しています）。送信していません。'set build' でこのライタ用のセッティングを作成して"
     "下さい。"},
    {Text::kSetupFileFault, kAdvice, "{0}: {1}. Correct the set-up file.",
     "{0}: {1}。セットアップファイルを修正して下さい。"},
    {Text::kSetupRefused, kFrame, "The set-up cannot be built: {0}",
     "セットアップを作成できません: {0}"},
    {Text::kSetupNumberExpected, kPart, "a number is expected", "数値が必要です"},
    {Text::kSetupWholeNumberExpected, kPart, "a whole number from {0} to {1} is expected",
     "{0} から {1} までの整数が必要です"},
    {Text::kSetupTrueFalseExpected, kPart, "true or false is expected",
     "true または false が必要です"},
    {Text::kSetupTextExpected, kPart, "a text in double quotes is expected",
     "二重引用符で囲んだ文字列が必要です"},
    {Text::kSetupChoiceExpected, kPart, "one of {0} is expected", "{0} のいずれかが必要です"},
    {Text::kSetupMultiplierExpected, kPart,
     "a multiplier such as \"2.5\" (integer part and tenths 0..15) is expected",
     "\"2.5\" のような逓倍率（整数部と小数第1位、それぞれ 0～15）が必要です"},
    {Text::kSetupDevicesOffered, kPart, "the parameter file offers the devices {0}",
     "パラメータファイルのデバイスは {0} です"},
    {Text::kSetupNoDevices, kPart, "the parameter file offers no device",
     "パラメータファイルに使用できるデバイスがありません"},
    {Text::kSetupFlagsExpected, kPart, "an object of true/false members is expected",
     "true / false のメンバーからなるオブジェクトが必要です"},
    {Text::kSetupUnknownMember, kPart, "unknown member", "不明なメンバーです"},
    {Text::kSetupMultiplierTwice, kPart, "give either multiplier or multiplier_code, not both",
     "multiplier と multiplier_code の両方は指定できません"},
    {Text::kSetupSingleWriterOnly, kPart, "only the single writer (dovelin-cli) uses this member",
     "このメンバーはシングルライタ（dovelin-cli）だけが使います"},
    {Text::kSetupNotAnObject, kPart, "the set-up must be one JSON object",
     "セットアップは一つの JSON オブジェクトでなければなりません"},
    {Text::kSetupNameMissing, kPart, "the setting file name is required",
     "セッティングファイル名が必要です"},
    {Text::kSetupDeviceMissing, kPart, "the device (record index or name) is required",
     "デバイス（レコード番号または名前）が必要です"},
    {Text::kSetupParameterFileShort, kPart, "the parameter file is too short",
     "パラメータファイルが短すぎます"},
    {Text::kSetupDeviceOutside, kPart, "the device record lies outside the parameter file",
     "デバイスレコードがパラメータファイルの範囲外です"},
    {Text::kWrote, kReport, "Wrote {0}.", "{0} を書き込みました。"},
    {Text::kLoadNotStarted, kPart,
     "the file cannot be opened, or it starts with neither 'S' nor ':'",
     "ファイルを開けないか、'S' でも ':' でも始まっていません"},
    {Text::kLoadFileKind, kPart, "the file is neither Intel HEX nor S-record",
     "Intel HEX でも S レコードでもありません"},
    {Text::kLoadReadFailed, kPart, "the file could not be read completely",
     "ファイルを最後まで読み込めませんでした"},
    {Text::kLoadAddress, kPart, "a data record lies at or above 8 MiB",
     "8MiB 以上のアドレスにデータレコードがあります"},
    {Text::kLoadMarker, kPart, "the file is not firmware of this kind of writer",
     "このライタ用のファームウェアではありません"},
    {Text::kLoadChecksum, kPart, "a record's checksum does not match",
     "レコードのチェックサムが一致しません"},
    {Text::kLoadMalformed, kPart, "a record is cut short, or the file ends without an end record",
     "レコードが途中で切れているか、エンドレコードがありません"},
    {Text::kLoadNoData, kPart, "the file holds no data record", "データレコードがありません"},
    {Text::kLoadUnknown, kPart, "load error {0}", "読み込みエラー {0}"},
    {Text::kLoadNoAnswer, kPart, "the loader did not finish in time",
     "ローダが時間内に終了しませんでした"},
    {Text::kListSummary, kReport, "{0} usable {1} writers, marked *.",
     "使用できる {1} ライタ: {0} 台（* 印）。", "{0} usable {1} writer, marked *."},
    {Text::kImageSummary, kReport,
     "{0}: addresses {1}-{2}, size {3} bytes, checksum {4}, CRC-32/BZIP2 {5}",
     "{0}: アドレス {1}-{2}、サイズ {3} バイト、チェックサム {4}、CRC-32/BZIP2 {5}",
     "{0}: addresses {1}-{2}, size {3} byte, checksum {4}, CRC-32/BZIP2 {5}"},
    {Text::kDownloaded, kReport, "Stored {0} ({1} bytes, CRC {2}) in the writer{3}.",
     "{0}（{1} バイト、CRC {2}）をライタに保存しました{3}。",
     "Stored {0} ({1} byte, CRC {2}) in the writer{3}."},
    {Text::kDownloadedSlot, kPart, " (slot {0})", "（スロット {0}）"},
    {Text::kUploaded, kReport, "Wrote the stored image ({0} bytes) to {1}.",
     "保存イメージ（{0} バイト）を {1} に書き込みました。",
     "Wrote the stored image ({0} byte) to {1}."},
    {Text::kPrmRegistered, kReport, "Registered parameter file {0} ({1}).",
     "パラメータファイル {0}（{1}）を登録しました。"},
    {Text::kPrmNotStored, kAdvice,
     "The writer accepted parameter file {0} but does not list it: it was not stored. Check the "
     "writer's free space and send it again.",
     "ライタはパラメータファイル {0} を受け付けましたが一覧にありません（保存されていません）。"
     "ライタの空き容量を確認して再送信して下さい。"},
    {Text::kSettingSent, kReport, "Stored '{0}' in slot {1}.",
     "'{0}' をスロット {1} に保存しました。"},
    {Text::kSettingNotStored, kAdvice,
     "The writer accepted the setting file but slot {0} does not hold it: it was not stored. "
     "Send it again.",
     "ライタはセッティングファイルを受け付けましたが、スロット {0} に保存されていません。"
     "再送信して下さい。"},
    {Text::kDefaultSet, kReport, "Slot {0} is the default now.",
     "スロット {0} をデフォルトにしました。"},
    {Text::kDefaultNotSet, kAdvice,
     "The writer accepted the request but reports slot {0} as its default, not {1}. Run 'set "
     "default {1}' again and check with 'set list'.",
     "ライタは要求を受け付けましたが、デフォルトは {1} ではなくスロット {0} です。'set default "
     "{1}' を再実行し、'set list' で確認して下さい。"},
    {Text::kSettingFetched, kReport, "Wrote the setting file of slot {0} to {1}.",
     "スロット {0} のセッティングファイルを {1} に書き込みました。"},
    {Text::kSettingDeleted, kReport, "Deleted the setting file of slot {0}.",
     "スロット {0} のセッティングファイルを削除しました。"},
    {Text::kSettingNotDeleted, kAdvice,
     "The writer accepted the request but slot {0} still holds a setting file. Run 'set delete "
     "{0}' again and check with 'set list'.",
     "ライタは要求を受け付けましたが、スロット {0} にセッティングファイルが残っています。'set "
     "delete {0}' を再実行し、'set list' で確認して下さい。"},
    {Text::kSettingBuilt, kReport, "Built '{0}' for {1} and wrote it to {2}.",
     "{1} 用の '{0}' を作成し {2} に書き込みました。"},
    {Text::kBadSocketList, kAdvice,
     "--sockets '{0}' cannot be used: {1}. Give all, or socket numbers and ranges such as 1,3,5-8.",
     "--sockets '{0}' は使用できません: {1}。all、または 1,3,5-8 "
     "のようにソケット番号と範囲を指定して下さい。"},
    {Text::kSocketItemUnknown, kPart, "'{0}' is not a socket {1} or a range such as 5-8",
     "'{0}' はソケット {1} でも 5-8 のような範囲でもありません"},
    {Text::kSocketItemFalling, kPart, "'{0}' is a falling range", "'{0}' は降順の範囲です"},
    {Text::kUsageHint, kAdvice, "Run '{0} --help' for the commands and options.",
     "コマンドとオプションは '{0} --help' で確認して下さい。"},
    {Text::kSerialSyntax, kAdvice,
     "--serial '{0}' is not of the form ADDR:SIZE:START[:down] (hexadecimal address and start, "
     "size in bytes). Give it like 3FF0:4:1000.",
     "--serial '{0}' は ADDR:SIZE:START[:down] の形式ではありません（アドレスと開始値は16進数、"
     "サイズはバイト数）。3FF0:4:1000 のように指定して下さい。"},
    {Text::kSocketNotDone, kPart, "the socket did not finish the operation",
     "ソケットの処理が完了しませんでした"},
    {Text::kSignatureMismatch, kPart, "the signature does not match the device of the setting file",
     "シグネチャがセッティングファイルのデバイスと一致しません"},
    {Text::kSecurityNotSet, kPart, "the security flags were not acknowledged",
     "セキュリティフラグが設定されませんでした"},
    {Text::kReadStopped, kAdvice,
     "Reading stopped after socket {0}; the remaining sockets were not read. Read them with "
     "--sockets once the fault is cleared.",
     "ソケット {0} "
     "の後で読み出しを中止しました。残りのソケットは読み出していません。原因を取り除いてから "
     "--sockets で読み出して下さい。"},
    {Text::kReadFilesKept, kNote,
     "The files of the sockets read before are complete and stay: {0}.",
     "それまでに読み出したソケットのファイルは完全で、残してあります: {0}。"},
    {Text::kFirmwareUpdated, kReport, "The renewal of the firmware was completed ({0}).",
     "ファームウェアの更新が完了しました（{0}）。"},
    {Text::kFirmwareRestart, kAdvice,
     "The writer does not answer after the update yet. Run 'info' once it has restarted.",
     "更新後のライタがまだ応答しません。再起動後に 'info' を実行して下さい。"},
    {Text::kLogCleared, kReport, "The OK and NG counts are cleared.", "OK / NG 数を消去しました。"},
    {Text::kLogNotCleared, kAdvice,
     "The writer accepted the request but still reports {0} OK and {1} NG. Run 'log clear' again "
     "and check with 'log show'.",
     "ライタは要求を受け付けましたが、OK {0} / NG {1} のままです。'log clear' を再実行し、'log "
     "show' で確認して下さい。"},
    {Text::kLogSummary, kReport, "{0} OK / NG Count : {1} / {2}", "{0} OK / NG 数 : {1} / {2}"},
    {Text::kPrmAlreadyRegistered, kAdvice,
     "Parameter file {0} ({1}) is already registered; nothing was sent. Use --force to send it "
     "anyway.",
     "パラメータファイル {0}（{1}）は登録済みのため送信しませんでした。送信するには --force を"
     "付けて下さい。"},
    {Text::kPrmMissingForSetting, kAdvice,
     "The writer holds no parameter file {0}, which '{1}' needs. Register it first with 'prm "
     "register'.",
     "'{1}' に必要なパラメータファイル {0} がライタにありません。先に 'prm register' で登録して"
     "下さい。"},
    {Text::kNoDefaultSetting, kAdvice,
     "The writer has no default setting file. Send one with 'set send FILE --slot N --default'.",
     "ライタにデフォルトのセッティングファイルがありません。'set send FILE --slot N --default' で"
     "送信して下さい。"},
    {Text::kAlreadyDefault, kReport, "Slot {0} is already the default; nothing was sent.",
     "スロット {0} は既にデフォルトです。送信しませんでした。"},
    {Text::kImageCrcMismatch, kAdvice,
     "The writer reports CRC {0} for the stored image, the file has {1}. Download the image "
     "again.",
     "ライタに保存されたイメージの CRC は {0}、ファイルは {1} です。もう一度ダウンロードして"
     "下さい。"},
    {Text::kSocketNotFitted, kAdvice,
     "Socket {0} is not fitted in this writer. Choose among the fitted sockets: {1}.",
     "ソケット {0} はこのライタに装着されていません。装着されたソケット（{1}）から選んで下さい。"},
    {Text::kNoSocketFitted, kAdvice,
     "The writer has no socket fitted; nothing was started. Check the socket units with 'info', "
     "then run the command again.",
     "ライタにソケットが装着されていません。何も開始していません。'info' "
     "でソケットユニットを確認してから再実行して下さい。"},
    {Text::kSocketsFollowedOnly, kNote,
     "Note: the writer runs every fitted socket; the sockets not chosen are not reported.",
     "注意: ライタは装着された全ソケットで実行します。選択していないソケットは報告しません。"},
    {Text::kSerialAddressIllegal, kAdvice,
     "An address is illegal: the serial number at {0} with {1} bytes must end at or below {2}. "
     "Choose an address that leaves room for the serial number.",
     "アドレスが不正です: {0} からの {1} バイトのシリアル番号は {2} "
     "以下で終わる必要があります。シリアル番号が収まるアドレスを指定して下さい。",
     "An address is illegal: the serial number at {0} with {1} byte must end at or below {2}. "
     "Choose an address that leaves room for the serial number."},
    {Text::kSerialDataIllegal, kAdvice,
     "Data are illegal: '{0}' is not a hexadecimal value of {1} bytes. Give the start value in "
     "hexadecimal digits that fit the size.",
     "データが不正です: '{0}' は {1} "
     "バイトの16進数値ではありません。サイズに収まる16進数で開始値を指定して下さい。"},
    {Text::kSerialSizeIllegal, kAdvice,
     "The serial-number size '{1}' is not possible. Give one of {0} bytes.",
     "シリアル番号のサイズ '{1}' は指定できません。{0} バイトのいずれかを指定して下さい。"},
    {Text::kSerialWraps, kAdvice,
     "Socket {0} would write {1}: the serial numbers from {2} wrap past the end of their {3} "
     "bytes and repeat numbers earlier targets carry; nothing was sent. Choose a start value that "
     "leaves room for every fitted socket.",
     "ソケット {0} は {1} を書き込むことになります: {2} からのシリアル番号が {3} バイトの範囲を"
     "超えて折り返し、以前のターゲットと同じ番号になります。何も送信していません。装着された"
     "すべてのソケットに番号が収まる開始値を指定して下さい。",
     "Socket {0} would write {1}: the serial numbers from {2} wrap past the end of their {3} byte "
     "and repeat numbers earlier targets carry; nothing was sent. Choose a start value that "
     "leaves room for every fitted socket."},
    {Text::kReadNotOffered, kAdvice,
     "The device of the default setting file does not offer reading; nothing was read. Make a "
     "setting of a device that can be read the default.",
     "デフォルトのセッティングファイルのデバイスは読み出しに対応していません。読み出していません。"
     "読み出しに対応したデバイスのセッティングをデフォルトにして下さい。"},
    {Text::kReadLengthRefused, kAdvice,
     "The operation range of the default setting file ({0} bytes) does not fit the 4 MiB read "
     "buffer; nothing was read. Make a setting whose range is at most 4 MiB the default.",
     "デフォルトのセッティングファイルの処理範囲（{0} バイト）は 4MiB "
     "の読み出しバッファに収まりません。読み出していません。処理範囲が 4MiB "
     "以下のセッティングをデフォルトにして下さい。"},
    {Text::kFirmwareTemplateNeeded, kAdvice,
     "Socket units at version 2.03 or older take an image above 0xE000 bytes only after the "
     "template firmware. Give the template with --template FILE and run the command again.",
     "バージョン 2.03 以前のソケットユニットに 0xE000 "
     "バイトを超えるイメージを書くには、先にテンプレートファームウェアが必要です。--template FILE "
     "で指定して再実行して下さい。"},
    {Text::kWriterRefused, kFrame, "The writer refused (code {0}): {1}",
     "ライタが拒否しました（コード {0}）: {1}"},
    {Text::kSocketsOk, kReport, "{0}: all {1} sockets OK.", "{0}: 全 {1} ソケット OK。",
     "{0}: {1} socket OK."},
    {Text::kSocketsNg, kReport, "{0}: {1} of {2} sockets NG.",
     "{0}: {2} ソケット中 {1} ソケット NG。", "{0}: {1} of {2} socket NG."},
    {Text::kDone, kReport, "{0}: done.", "{0}: 完了しました。"},
    {Text::kLabelWriter, kLabel, "Writer", "ライタ"},
    {Text::kLabelSerialNumber, kLabel, "Serial number", "シリアル番号"},
    {Text::kLabelIdentification, kLabel, "Identification", "識別情報"},
    {Text::kLabelFirmware, kLabel, "Firmware", "ファームウェア"},
    {Text::kLabelBuildNumber, kLabel, "Build number", "ビルド番号"},
    {Text::kLabelSocketVersions, kLabel, "Socket versions", "ソケットバージョン"},
    {Text::kLabelDefaultSlot, kLabel, "Default slot", "デフォルトスロット"},
    {Text::kLabelParameterFiles, kLabel, "Parameter files", "パラメータファイル"},
    {Text::kLabelSettingSlots, kLabel, "Setting slots", "セッティングスロット"},
    {Text::kLabelStoredImage, kLabel, "Stored image", "保存イメージ"},
    {Text::kLabelNone, kLabel, "(none)", "（なし）"},
    {Text::kLabelNotFitted, kLabel, "not fitted", "未装着"},
    {Text::kLabelFault, kLabel, "fault", "異常"},
    {Text::kLabelSocket, kLabel, "Socket", "ソケット"},
    {Text::kLabelResult, kLabel, "Result", "結果"},
    {Text::kLabelDetail, kLabel, "Detail", "詳細"},
    {Text::kLabelOkCount, kLabel, "OK count", "OK 数"},
    {Text::kLabelNgCount, kLabel, "NG count", "NG 数"},
    {Text::kLabelNgHistory, kLabel, "NG history", "NG 履歴"},
    {Text::kLabelNextSerial, kLabel, "Next serial number", "次のシリアル番号"},
    {Text::kLabelChecksum, kLabel, "checksum", "チェックサム"},
    {Text::kLabelSignature, kLabel, "signature", "シグネチャ"},
    {Text::kLabelMatch, kLabel, "match", "一致"},
    {Text::kLabelMismatch, kLabel, "MISMATCH", "不一致"},
    {Text::kLabelSecuritySet, kLabel, "security set", "セキュリティ設定済み"},
    {Text::kLabelSecurityNotSet, kLabel, "security NOT set", "セキュリティ未設定"},
    {Text::kLabelSlot, kLabel, "slot", "スロット"},
};

}  // namespace

// Returns the kind of the first row with this id; an id without a row is treated as a label, so a
// caller sees kLabel rather than a failure.
TextKind KindOf(Text id) {
    for (const TextRow& row : kTexts)
        if (row.id == id) return row.kind;
    return TextKind::kLabel;
}

// Only Language::kJapanese selects the Japanese text; any other value falls back to English. The
// view points at a string literal in kTexts, so it may be kept after the call. An id without a row
// gives an empty view, and Say then returns an empty string.
std::string_view TextOf(Text id, Language language) {
    for (const TextRow& row : kTexts)
        if (row.id == id) return language == Language::kJapanese ? row.japanese : row.english;
    return {};
}

// Picks the English singular only when the language is English, the count is exactly 1 and the row
// has englishOne. Otherwise it returns what the two-argument TextOf does, so Japanese and rows
// without a singular ignore the count. For kSocketsOk, a count of 1 gives "{0}: {1} socket OK."
// and a count of 8 gives "{0}: all {1} sockets OK.".
std::string_view TextOf(Text id, Language language, uint64_t count) {
    for (const TextRow& row : kTexts) {
        if (row.id != id) continue;
        // A count of 0 takes the plural, as English does, for example "{0} usable {1} writers" in
        // kListSummary.
        if (language == Language::kEnglish && count == 1 && row.englishOne) return row.englishOne;
        // Scans kTexts again from the start, which finds this same first row with the id.
        return TextOf(id, language);
    }
    return {};
}

// Copies the text and replaces each mark made of '{', one decimal digit and '}' by the argument of
// that index. Marks whose index has no argument, and any other brace, are copied as they stand.
// Inserted arguments are not scanned again, so an argument holding "{1}" stays as it is.
std::string FillPlaceholders(std::string_view text, std::initializer_list<std::string_view> args) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only one digit fits between the braces: in "{10}" the character two after '{' is '0',
        // not '}', so it is copied literally. A '{' among the last two characters can start no
        // mark.
        if (text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}' && text[i + 1] >= '0' &&
            text[i + 1] <= '9') {
            const size_t index = size_t(text[i + 1] - '0');
            // With fewer arguments than marks, the mark stays in the output: Say(Text::kDone,
            // language) with no arguments gives "{0}: done." in English.
            if (index < args.size()) {
                out += *(args.begin() + index);
                // Skips the digit and the closing brace, and the loop's increment then moves past
                // the mark: "Slot {0}" with {"3"} gives "Slot 3".
                i += 2;
                continue;
            }
        }
        // Characters outside a replaced mark are copied one byte at a time, so multi-byte UTF-8
        // such as the Japanese texts passes through unchanged.
        out += text[i];
    }
    return out;
}

// Looks the text up and fills it in one call. The arguments follow the marks' numbers, so
// kNoAnswer takes the seconds as its first argument.
std::string Say(Text id, Language language, std::initializer_list<std::string_view> args) {
    return FillPlaceholders(TextOf(id, language), args);
}

// count only chooses between the English singular and plural and is not put into the text, so the
// caller passes the number again among the arguments. For example, count 1 with {"read", "1"} for
// kSocketsOk gives "read: 1 socket OK.".
std::string SayCounted(Text id, Language language, uint64_t count,
                       std::initializer_list<std::string_view> args) {
    return FillPlaceholders(TextOf(id, language, count), args);
}

}  // namespace qelcli
