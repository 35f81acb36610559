/*
 * Holds the main window's menus, commands and toolbar buttons as constexpr arrays and hands them
 * out as spans. Each command row names its menu by index into kMenus, with its caption, status
 * prompt, the variants it appears in, whether it starts greyed and the EnableRule that greys it
 * later. Separator rows carry id kCmdSeparator and null texts, both in the command table and in
 * the toolbar table. FindCommand searches the command table linearly by id.
 */
#include "command_table.h"

#include <algorithm>

namespace qelshell {
namespace {

// The position in this array is the menu index that CommandRow::menu refers to; only the last menu
// is right-aligned.
constexpr MenuRow kMenus[] = {
    {"ﾌｧｲﾙ(&F)", false},
    {"ﾌﾟﾛｸﾞﾗﾏ(&P)", false},
    {"ﾃﾞﾊﾞｲｽ(&D)", false},
    {"ﾍﾙﾌﾟ(&H)", true},
};

// One-letter aliases keep the command rows short; Stored, Reconnect and Read are spelled out where
// used.
constexpr EnableRule W = EnableRule::Writer;
constexpr EnableRule A = EnableRule::Always;
constexpr EnableRule D = EnableRule::Device;
constexpr EnableRule V = EnableRule::Verify;
constexpr EnableRule F = EnableRule::Firmware;

// Within menu 1 the gang build gets two firmware commands with no separator, and the single build
// gets log history, a separator and one firmware command, because every row there is gang-only or
// single-only. The text after '\n' in a prompt is the short tool tip.
constexpr CommandRow kCommands[] = {
    {0, kCmdHexDownload, "HEXﾌｧｲﾙ ﾀﾞｳﾝﾛｰﾄﾞ(&W)", "Download Hex File.\nDownload", kBothVariants,
     false, W},
    {0, kCmdHexUpload, "HEXﾌｧｲﾙ ｱｯﾌﾟﾛｰﾄﾞ(&U)", "Up load Hex Or S-Rec File.\nUp load", kBothVariants,
     false, D},
    {0, kCmdStoredChecksum, "ﾁｪｯｸｻﾑ表示(&S)", "Execute a dovelin memory sum check.", kBothVariants,
     false, D},
    {0, kCmdSeparator, nullptr, nullptr, kBothVariants, false, A},
    {0, kCmdPrmDownload, "ﾊﾟﾗﾒｰﾀﾌｧｲﾙﾀﾞｳﾝﾛｰﾄﾞ(&P)", "Download Parameter file.", kBothVariants, false,
     W},
    {0, kCmdSeparator, nullptr, nullptr, kBothVariants, false, A},
    {0, kCmdSetDownload, "ｾｯﾃｨﾝｸﾞﾌｧｲﾙﾀﾞｳﾝﾛｰﾄﾞ(&L)", "Download setting file.", kBothVariants, false,
     W},
    {0, kCmdSetUpload, "ｾｯﾃｨﾝｸﾞﾌｧｲﾙｱｯﾌﾟﾛｰﾄﾞ(&H)", "Upload setting file.", kBothVariants, false,
     EnableRule::Stored},
    {0, kCmdSetDelete, "ｾｯﾃｨﾝｸﾞﾌｧｲﾙ削除(&E)", "Delete setting file.", kBothVariants, false,
     EnableRule::Stored},
    {0, kCmdSeparator, nullptr, nullptr, kBothVariants, false, A},
    {0, kCmdReconnect, "Reconnect(&R)",
     "Close the session, connect to the writer again and send the start command.\nReconnect",
     kBothVariants, true, EnableRule::Reconnect},
    {0, kCmdSeparator, nullptr, nullptr, kBothVariants, false, A},
    {0, kCmdQuit, "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)", "Quit the application", kBothVariants, false, A},

    {1, kCmdGangFirmware, "GANG ﾌｧｰﾑｳェｱ更新(&G)", "", kGangOnly, false, F},
    {1, kCmdUnitFirmware, "KV ﾌｧｰﾑｳｪｱ更新(&S)", "", kGangOnly, false, F},
    {1, kCmdLogHistory, "ﾛｸﾞ履歴(&L)", "", kSingleOnly, false, W},
    {1, kCmdSeparator, nullptr, nullptr, kSingleOnly, false, A},
    {1, kCmdFirmware, "ﾌｧｰﾑｳェｱ更新(&F)", "", kSingleOnly, false, F},

    {2, kCmdBlank, "ﾌﾞﾗﾝｸﾁｪｯｸ(&B)", "Check if the target device is blank.\nBlank", kBothVariants,
     false, D},
    {2, kCmdErase, "ｲﾚｰｽﾞ(&A)", "Erase the target device.\nErase", kBothVariants, false, D},
    {2, kCmdProgram, "ﾌﾟﾛｸﾞﾗﾑ(&P)", "Program the target device.\nProgram", kBothVariants, false, D},
    {2, kCmdVerify, "ﾍﾞﾘﾌｧｲ(&V)", "Verify the contents of a programmed target device.\nVerify",
     kBothVariants, true, V},
    {2, kCmdEpv, "EPV(&E)", "Blank check, erase, program and verify a device.\nEPV", kBothVariants,
     false, D},
    {2, kCmdSerialEpv, "ｼﾘｱﾙNo.付EPV(&N)", "Blank check, erase, program and verify a device.\nEPV",
     kBothVariants, false, D},
    {2, kCmdRead, "ﾘｰﾄﾞ(&R)", "Read the target device.", kBothVariants, true, EnableRule::Read},
    {2, kCmdSeparator, nullptr, nullptr, kBothVariants, false, A},
    {2, kCmdSecurity, "ｾｷｭﾘﾃｨ(&C)", "Set the security flag in the target device.\nWriteSecurity",
     kBothVariants, false, D},
    {2, kCmdChecksum, "ﾁｪｯｸｻﾑ(&S)", "Get the checksum from the target device.\nChecksum",
     kBothVariants, false, D},
    {2, kCmdSeparator, nullptr, nullptr, kBothVariants, false, A},
    {2, kCmdSignature, "ｼｸﾞﾈﾁｬ(&I)", "Read the signature out of a target device.\nSignatureRead",
     kBothVariants, true, V},
    {2, kCmdSeparator, nullptr, nullptr, kBothVariants, false, A},
    {2, kCmdSetup, "Setup(&T)", "Setup parameters for the target device.\nSetup", kBothVariants,
     false, W},

    {3, kCmdAbout, "About(&A)", "Display program information, version number and copyright.\nAbout",
     kBothVariants, false, A},
};

// Toolbar buttons name commands by id and take their labels from Bilingual, so the labels follow
// the run's language; gap rows have a null icon and null labels.
constexpr ToolRow kTools[] = {
    {kCmdSetup, ":/shell/tool-setup.svg", {"Setup", "ｾｯﾄｱｯﾌﾟ"}},
    {kCmdSeparator, nullptr, {nullptr, nullptr}},
    {kCmdHexDownload, ":/shell/tool-download.svg", {"Download", "ﾀﾞｳﾝﾛｰﾄﾞ"}},
    {kCmdSeparator, nullptr, {nullptr, nullptr}},
    {kCmdBlank, ":/shell/tool-blank.svg", {"Blank", "ﾌﾞﾗﾝｸ"}},
    {kCmdErase, ":/shell/tool-erase.svg", {"Erase", "ｲﾚｰｽﾞ"}},
    {kCmdProgram, ":/shell/tool-program.svg", {"Program", "ﾌﾟﾛｸﾞﾗﾑ"}},
    {kCmdVerify, ":/shell/tool-verify.svg", {"Verify", "ﾍﾞﾘﾌｧｲ"}},
    {kCmdEpv, ":/shell/tool-epv.svg", {"EPV", "EPV"}},
    {kCmdSeparator, nullptr, {nullptr, nullptr}},
    {kCmdReconnect, ":/shell/tool-reconnect.svg", {"Reconnect", "再接続"}},
};

}  // namespace

std::span<const MenuRow> Menus() {
    return kMenus;
}

std::span<const CommandRow> Commands() {
    return kCommands;
}

std::span<const ToolRow> ToolButtons() {
    return kTools;
}

// Every separator shares id 0, so a search for it would return an arbitrary separator; it returns
// null instead. Each other id appears in at most one row, so the first match is the only one.
const CommandRow* FindCommand(int id) {
    if (id == kCmdSeparator) return nullptr;
    auto it = std::find_if(std::begin(kCommands), std::end(kCommands),
                           [id](const CommandRow& row) { return row.id == id; });
    // An id with no row, such as one of another variant's numbers not listed here, gives null.
    return it == std::end(kCommands) ? nullptr : &*it;
}

}  // namespace qelshell
