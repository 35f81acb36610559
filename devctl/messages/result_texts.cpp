// Result-code texts, the one copy that the library and the front ends share. A table holds a row
// for each code that carries a text, in ascending code order; a code without a row has no text.
// A new code is one more row. The English texts are the writer's own wording and are kept
// exactly, trailing blanks included, because the applications show them as they are.
#include "result_texts.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "devctl/qel.h"

namespace qel::messages {
namespace {

// One row of a code table: the numeric code that TextOfCode searches for, and the two texts that
// Pick chooses between by the language flag.
struct MessageRow {
    // The search key. Within one table the codes must strictly ascend, and the static assertions
    // below enforce this at compile time.
    uint32_t code;
    const char* english;
    const char* japanese;
};

// The only writer text that differs between the products names the product, so it is looked up
// by the asking product's name instead of in the writer table.
struct ProductRow {
    // Compared by exact, case-sensitive equality with the product name handed to WriterErrorText.
    // "Kestrin" matches, but "kestrin" or "Kestrin " does not and yields no text.
    std::string_view product;
    const char* english;
    const char* japanese;
};
// Scanned linearly, so the row order here does not matter. Giving code 32 a text for another
// product name needs only one more row.
constexpr ProductRow kNoSystemInfo[] = {
    {"Kestrin", "ERROR: There is no system information of Kestrin ",
     "ERROR: Kestrinのシステム情報がありません "},
    {"Dovelin", "ERROR: There is no system information of Dovelin ",
     "ERROR: Dovelinのシステム情報がありません "},
};
// Code 32 has no row in kWriterErrors, whose rows jump from 31 to 33. WriterErrorText sends this
// code here before any table search, so a row 32 added to kWriterErrors would never be reached.
constexpr uint32_t kNoSystemInfoCode = 32;

// By the status byte of a writer answer; 1 is success.
constexpr MessageRow kWriterErrors[] = {
    {1, "Normality ", "正常 "},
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
    {18, "ERROR: It is a NAND Flash program defect ", "ERROR: NANDフラッシュの書き込み不良です "},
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
    {33, "ERROR: The HEX file which it tried to download exceeded maximum size (8MB) ",
     "ERROR: ダウンロードしようとしたHEXファイルが最大サイズ（8MB）を超えました "},
    {34, "ERROR: NANDFlash reading error (Processing continuation is impossible.) ",
     "ERROR: NANDフラッシュ読み出しエラー（処理を継続できません） "},
    {35, "ERROR: NANDFlash reading error (processing continuation is available) ",
     "ERROR: NANDフラッシュ読み出しエラー（処理を継続できます） "},
    {37, "It is a file verify error by the GANG mode ",
     "GANGモードでのファイルベリファイエラーです "},
};

// By a socket's target status code; 6 is the acknowledge, 21 the negative acknowledge.
constexpr MessageRow kTargetStatuses[] = {
    {1, "The command which isn't being supported, or an unusual frame was received.",
     "サポートされていないコマンド、または異常なフレームを受信しました。"},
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
    {21, "It is Negative Acknowledgment (NACK). ", "否定応答（NACK）です。 "},
    {22, "It is an error in the Flash control macrocosm. ", "フラッシュ制御マクロのエラーです。 "},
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

// Codes of this library's own that an operator sees with a text; not part of the writer's table.
constexpr MessageRow kLibraryResults[] = {
    {QelERR_WRITER_IN_USE,
     "The writer is in use by another program. Close that program, or choose another writer.",
     "ライタは他のプログラムが使用中です。そのプログラムを終了するか、別のライタを選んで下さい。"},
};

// The which field records the row's own name only so that FixedRowsInOrder can check it. FixedText
// finds a row by its position and never reads this field.
struct FixedRow {
    Fixed which;
    const char* english;
    const char* japanese;
};

// Titles and the short status words read the same in both languages; the three sentences an
// operator has to understand have a Japanese text.
constexpr FixedRow kFixedTexts[] = {
    {Fixed::ErrorNoticeTitle, "Error notice from the Target", "Error notice from the Target"},
    {Fixed::TargetCommFailure, "A wrong point occurred in the communications with the target",
     "ターゲットとの通信で異常が発生しました"},
    {Fixed::EpvFailureTitle, "EPV failure", "EPV failure"},
    {Fixed::ChecksumFailureTitle, "Check Sum Command failure", "Check Sum Command failure"},
    {Fixed::InitFailureTitle, "Initialization failure", "Initialization failure"},
    {Fixed::UsbError, "USB error", "USB error"},
    {Fixed::SequenceAborted, "Sequence Aborted.", "Sequence Aborted."},
    {Fixed::AbortOk, "ABORT ok.", "ABORT ok."},
    {Fixed::OthersAbnormal, "Others are abnormal ", "その他の異常です "},
    {Fixed::OtherErrors, "They are other errors ", "その他のエラーです "},
};

// Codes strictly ascending: the lookup is a binary search, and a repeated code would hide a row.
template <std::size_t N>
constexpr bool CodesAscend(const MessageRow (&rows)[N]) {
    // Compares each neighbouring pair. With codes 8 then 9 it goes on; with 9 then 9, or 10 then
    // 9, it returns false. A table of zero or one row passes.
    for (std::size_t i = 1; i < N; ++i) {
        if (rows[i - 1].code >= rows[i].code) return false;
    }
    return true;
}

// The fixed texts are indexed by their name, so each row must sit at its name's position.
constexpr bool FixedRowsInOrder() {
    // Row i must carry the enum value i, with ErrorNoticeTitle at index 0, TargetCommFailure at 1
    // and so on. This is what lets FixedText index the array by the enum value directly.
    for (std::size_t i = 0; i < std::size(kFixedTexts); ++i) {
        if (std::size_t(kFixedTexts[i].which) != i) return false;
    }
    // The count check catches a Fixed name added without a row, or a row added without a name,
    // which the position loop alone would miss.
    return std::size(kFixedTexts) == std::size_t(Fixed::Count);
}

// A misordered or repeated code stops the build here, instead of making lookups near it silently
// return "" at run time.
static_assert(CodesAscend(kWriterErrors));
static_assert(CodesAscend(kTargetStatuses));
// kLibraryResults is searched linearly, yet its order is still asserted, so every code table keeps
// the same rule.
static_assert(CodesAscend(kLibraryResults));
static_assert(FixedRowsInOrder());

// A false flag gives the Japanese text. Both pointers come from string literals in the tables, so
// callers may keep them for the program's lifetime.
const char* Pick(const char* english, const char* japanese, bool inEnglish) {
    return inEnglish ? english : japanese;
}

template <std::size_t N>
const char* TextOfCode(const MessageRow (&rows)[N], uint32_t code, bool english) {
    // lower_bound with r.code < c yields the first row whose code is not below the one asked for.
    // Asking kWriterErrors for 17 lands on row 18; asking for 40 lands on the end.
    const auto* row = std::lower_bound(std::begin(rows), std::end(rows), code,
                                       [](const MessageRow& r, uint32_t c) { return r.code < c; });
    // Both cases above fail this test, so a code without its own row gets "" and never a
    // neighbour's text.
    if (row == std::end(rows) || row->code != code) return "";
    return Pick(row->english, row->japanese, english);
}

}  // namespace

const char* WriterErrorText(uint32_t code, bool english, std::string_view product) {
    // Every code other than 32 goes straight to the writer table; code 32 takes the product table
    // below.
    if (code != kNoSystemInfoCode) return TextOfCode(kWriterErrors, code, english);
    for (const ProductRow& row : kNoSystemInfo) {
        if (row.product == product) return Pick(row.english, row.japanese, english);
    }
    // Code 32 with a product name that kNoSystemInfo does not list has no text.
    return "";
}

// The library's own codes are tried first, so a code that also appeared in the writer table would
// show the library's text. Every other code, 32 included, goes through WriterErrorText with the
// same product name.
const char* ResultText(uint32_t code, bool english, std::string_view product) {
    for (const MessageRow& row : kLibraryResults)
        if (row.code == code) return Pick(row.english, row.japanese, english);
    return WriterErrorText(code, english, product);
}

// No product or library special case applies here. Status 6 yields the ACK text and 21 the NACK
// text, while a code such as 2 or 14, having no row, yields "".
const char* TargetStatusText(uint32_t code, bool english) {
    return TextOfCode(kTargetStatuses, code, english);
}

const char* FixedText(Fixed which, bool english) {
    // The enum value is the array index, which holds because FixedRowsInOrder is asserted.
    const auto index = std::size_t(which);
    // Fixed::Count equals the table size, so Count, and any value cast from outside the enum's
    // range, returns "" instead of reading past the array.
    if (index >= std::size(kFixedTexts)) return "";
    return Pick(kFixedTexts[index].english, kFixedTexts[index].japanese, english);
}

}  // namespace qel::messages
