#include "code_texts.h"

#include <cstddef>

namespace qelcli {
namespace {

struct CodeRow {
    uint32_t code;
    const char* english;
    const char* japanese;
};

// One row per code, in code order, so a code selects its row directly.
constexpr CodeRow kWriterErrors[] = {
    {0, "", ""},
    {1, "Normality ", "正常 "},
    {2, "", ""},
    {3, "ERROR: The parameter file which has already been written ",
     "ERROR: 既に書き込まれているパラメータファイルです "},
    {4, "ERROR: There is no vacant territory of the memory ",
     "ERROR: メモリの空き領域がありません "},
    {5, "ERROR: There is no specified parameter file ",
     "ERROR: 指定されたパラメータファイルがありません "},
    {6, "ERROR: There is no specified setting file ", "ERROR: 指定された設定ファイルがありません "},
    {7, "ERROR: Specified setting file has already been set up in the default, now ",
     "ERROR: 指定された設定ファイルは既にデフォルトに設定されています "},
    {8, "ERROR: There are no HEX data ", "ERROR: HEXデータがありません "},
    {9, "ERROR: LED lighting condition designation is out of range ",
     "ERROR: LED点灯条件の指定が範囲外です "},
    {10, "ERROR: Other commands were received by the activate command un-reception ",
     "ERROR: アクティベートコマンドを受信する前に他のコマンドを受信しました "},
    {11, "ERROR: Activate command had been received, and activate command was received ",
     "ERROR: アクティベートコマンドを受信済みの状態でアクティベートコマンドを受信しました "},
    {12,
     "ERROR: An error correction code error occurred at the time of the read. (It has been "
     "amended one bit.)  ",
     "ERROR: 読み出し時にECCエラーが発生しました。（1ビット訂正済みです）  "},
    {13,
     "ERROR: An error correction code error occurred at the time of the read. (An amendment is "
     "impossible two bits.)  ",
     "ERROR: 読み出し時にECCエラーが発生しました。（2ビットのため訂正できません）  "},
    {14, "ERROR: The security flag of the HEX file can't be uploaded ",
     "ERROR: HEXファイルのセキュリティフラグのためアップロードできません "},
    {15, "ERROR: It is a FirmWare update error ", "ERROR: ファームウェア更新エラーです "},
    {16, "ERROR: It is a CRC error ", "ERROR: CRCエラーです "},
    {17, "", ""},
    {18, "ERROR: It is a NAND Flash program defect ", "ERROR: NANDフラッシュの書き込み不良です "},
    {19, "", ""},
    {20, "ERROR: (Self time) built-in flash is written, and it is an error ",
     "ERROR: （セルフ時）内蔵フラッシュの書き込みエラーです "},
    {21, "ERROR: (Self time) built-in flash is written, and it is a size overcoat ",
     "ERROR: （セルフ時）内蔵フラッシュの書き込みサイズオーバーです "},
    {22, "ERROR: (Self time) built-in flash is written, and it is a verifying error ",
     "ERROR: （セルフ時）内蔵フラッシュの書き込みベリファイエラーです "},
    {23, "ERROR: (Self time) built-in flash boot territory shift error ",
     "ERROR: （セルフ時）内蔵フラッシュのブート領域切り替えエラーです "},
    {24, "ERROR: An administrative table was likely to break ",
     "ERROR: 管理テーブルが壊れている可能性があります "},
    {25, "ERROR: A LED condition change is out of range ", "ERROR: LED条件の変更が範囲外です "},
    {26, "ERROR: Default Setting file isn't set up ",
     "ERROR: デフォルトの設定ファイルが設定されていません "},
    {27,
     "ERROR: A requested command can't be carried out by the management flow set up in Setting "
     "file ",
     "ERROR: 設定ファイルで設定された処理フローでは要求されたコマンドを実行できません "},
    {28, "ERROR: The one except for the progress conditions confirmation command was received ",
     "ERROR: 進捗状況確認コマンド以外のコマンドを受信しました "},
    {29, "ERROR: A switch is 5V in 3.3V the voltage of Setting file ",
     "ERROR: 設定ファイルの電圧は3.3Vですが、スイッチが5Vです "},
    {30, "ERROR: An unclear command was taken ", "ERROR: 不明なコマンドを受信しました "},
    {31, "ERROR: A wrong point occurred in the communication with the target ",
     "ERROR: ターゲットとの通信で異常が発生しました "},
    {32, "ERROR: There is no system information of {product} ",
     "ERROR: {product}のシステム情報がありません "},
    {33, "ERROR: The HEX file which it tried to download exceeded maximum size (8MB) ",
     "ERROR: ダウンロードしようとしたHEXファイルが最大サイズ（8MB）を超えました "},
    {34, "ERROR: NANDFlash reading error (Processing continuation is impossible.) ",
     "ERROR: NANDフラッシュ読み出しエラー（処理を継続できません） "},
    {35, "ERROR: NANDFlash reading error (processing continuation is available) ",
     "ERROR: NANDフラッシュ読み出しエラー（処理を継続できます） "},
    {36, "", ""},
    {37, "It is a file verify error by the GANG mode ",
     "GANGモードでのファイルベリファイエラーです "},
};

constexpr CodeRow kTargetStatuses[] = {
    {0, "", ""},
    {1, "The command which isn't being supported, or an unusual frame was received.",
     "サポートされていないコマンド、または異常なフレームを受信しました。"},
    {2, "", ""},
    {3, "", ""},
    {4, "The command which wasn't being supported was received.",
     "サポートされていないコマンドを受信しました。"},
    {5,
     "It is not the value which the variety parameter that it is added to the command is "
     "appropriate for. ",
     "コマンドに付加された各種パラメータの値が適切ではありません。 "},
    {6, "Normality answer (ACK) .", "正常応答（ACK）。"},
    {7, "There was a wrong point in the transmitting frame data. ",
     "送信フレームデータに異常がありました。 "},
    {8, "It is written, and it is an error. ", "書き込みエラーです。 "},
    {9, "It is written, and it is an error. ", "書き込みエラーです。 "},
    {10, "It is an internal verifying error. (writing side) ",
     "内部ベリファイエラーです。（書き込み側） "},
    {11, "It is an elimination error. ", "消去エラーです。 "},
    {12, "It is an elimination error. ", "消去エラーです。 "},
    {13, "It is an internal verifying error (elimination side)/blank check error. ",
     "内部ベリファイエラー（消去側）／ブランクチェックエラーです。 "},
    {14, "", ""},
    {15, "It is a verifying error. ", "ベリファイエラーです。 "},
    {16,
     "It is the error that it tried to carry out the management prohibited with a security setup "
     "command. ",
     "セキュリティ設定コマンドで禁止された処理を実行しようとしたエラーです。 "},
    {17, "It is an internal verifying error (elimination side)/blank check error. ",
     "内部ベリファイエラー（消去側）／ブランクチェックエラーです。 "},
    {18, "It is an internal writing check verifying error. ",
     "内部書き込みチェックのベリファイエラーです。 "},
    {19, "It is an elimination error.", "消去エラーです。"},
    {20, "", ""},
    {21, "It is Negative Acknowledgment (NACK). ", "否定応答（NACK）です。 "},
    {22, "It is an error in the Flash control macrocosm. ", "フラッシュ制御マクロのエラーです。 "},
    {23, "", ""},
    {24, "It is written, and it is an error. ", "書き込みエラーです。 "},
    {25, "It is an internal verifying error (writing side). ",
     "内部ベリファイエラー（書き込み側）です。 "},
    {26, "It is an elimination error. ", "消去エラーです。 "},
    {27, "It is an internal verifying error (elimination side)/blank check error. ",
     "内部ベリファイエラー（消去側）／ブランクチェックエラーです。 "},
    {28, "It is written, and it is an error. ", "書き込みエラーです。 "},
    {29, "Reception is normal / It is written, and it is failure.", "受信正常／書き込み失敗です。"},
    {30, "Reception / It is written, and it is failure.", "受信／書き込み失敗です。"},
    {31, "Receiving failure / It is written, and it is a success. ",
     "受信失敗／書き込み成功です。 "},
    {32, "It is a retrial management number of times maximum number overcoat. ",
     "リトライ処理回数が最大数を超えました。 "},
    {33, "A time-out was done while it dealt with a device. ",
     "デバイスの処理中にタイムアウトしました。 "},
    {34, "The size of the HEX file exceeded it more than the memory size of the target. ",
     "HEXファイルのサイズがターゲットのメモリサイズを超えました。 "},
    {35, "The setup of the voltage of SET file and the voltage switch isn't correct. ",
     "SETファイルの電圧設定と電圧スイッチの設定が正しくありません。 "},
    {36, "The value of SET file is out of range. ", "SETファイルの値が範囲外です。 "},
    {37,
     "They are the signature information of SET file and the signature information mismatching "
     "of the target. ",
     "SETファイルのシグネチャ情報とターゲットのシグネチャ情報が一致しません。 "},
    {38,
     "They are the version information of SET file and the version information mismatching of "
     "the target. ",
     "SETファイルのバージョン情報とターゲットのバージョン情報が一致しません。 "},
    {39, "It is a NANDFlash read error. ", "NANDフラッシュの読み出しエラーです。 "},
    {40, "A (blank check) target has written it. ",
     "（ブランクチェック）ターゲットは書き込み済みです。 "},
    {41, "It is an error by the answer acquisition from the target. ",
     "ターゲットからの応答取得でエラーが発生しました。 "},
    {42, "It is target power supply off. ", "ターゲットの電源がオフです。 "},
    {43, "It is device un-seating.", "デバイスが装着されていません。"},
    {44, "Timeout appeared.", "タイムアウトが発生しました。"},
    {45, "A socket power source declined.", "ソケットの電源電圧が低下しました。"},
};

template <size_t N>
constexpr bool InCodeOrder(const CodeRow (&rows)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (rows[i].code != i) return false;
    return true;
}
static_assert(InCodeOrder(kWriterErrors) && InCodeOrder(kTargetStatuses));

template <size_t N>
const CodeRow* RowOf(const CodeRow (&rows)[N], uint32_t code) {
    return code < N ? &rows[code] : nullptr;
}

}  // namespace

std::string WriterErrorText(uint32_t code, Language language, std::string_view product) {
    const CodeRow* row = RowOf(kWriterErrors, code);
    if (!row) return {};
    std::string text = language == Language::kJapanese ? row->japanese : row->english;
    constexpr std::string_view kProduct = "{product}";
    if (auto at = text.find(kProduct); at != std::string::npos)
        text.replace(at, kProduct.size(), product);
    return text;
}

std::string TargetStatusText(uint32_t code, Language language) {
    const CodeRow* row = RowOf(kTargetStatuses, code);
    if (!row) return {};
    return language == Language::kJapanese ? row->japanese : row->english;
}

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace qelcli
