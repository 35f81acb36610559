/*
 * Maps each request kind to the lines traced for it, as a constant table of two texts and a flag
 * per kind. LinesOf finds a kind's row by linear search and returns a pointer into the static
 * table, or nullptr for a kind without a row.
 */
#include "shell_requests.h"

#include <algorithm>
#include <iterator>

namespace qelshell {
namespace {

using qel::commands::RequestKind;

// Some kinds share a first text but differ in the second, e.g. kEpv and kSerialEpv. A null text
// means nothing is traced for that column.
constexpr RequestLines kLines[] = {
    {RequestKind::kBlank, ">>COMMAND: Blank Check", ">>COMMAND: Blank Check", true},
    {RequestKind::kErase, ">>COMMAND: Erase", ">>COMMAND: Erase", true},
    {RequestKind::kProgram, ">>COMMAND: Program", ">>COMMAND: Program", true},
    {RequestKind::kVerify, ">>COMMAND: Verify", ">>COMMAND: Verify", true},
    {RequestKind::kSecurity, ">>COMMAND: Security", ">>COMMAND: Security", true},
    {RequestKind::kDeviceChecksum, ">>COMMAND: Device Checksum", ">>COMMAND: Device Checksum",
     true},
    {RequestKind::kEpv, ">>COMMAND: AutoProcedure(Epv)", ">>COMMAND: AutoProcedure(Epv)", true},
    {RequestKind::kSerialEpv, ">>COMMAND: AutoProcedure(Epv)", ">>COMMAND: Serial Epv", true},
    {RequestKind::kSignature, ">>COMMAND: Signature", ">>COMMAND: Signature Read", true},
    {RequestKind::kStart, ">>COMMAND: Start Command", ">>COMMAND: Start Command", true},
    {RequestKind::kImageInfo, ">>COMMAND: Hex Info UplLoad", ">>COMMAND: HEX Info UpLoad Command",
     true},
    {RequestKind::kSetDelete, ">>SET List Delete Command", ">>COMMAND: SET File Delete Command",
     false},
    {RequestKind::kPrmSend, ">>COMMAND: PRM File Send", ">>COMMAND: PRM Send Command", true},
    {RequestKind::kSetSend, ">>COMMAND: SET File Send", ">>COMMAND: SET Send Command", true},
    {RequestKind::kSetUpload, ">>COMMAND: SET File UpLoad", ">>COMMAND: SET UpLoad Command", false},
    {RequestKind::kLogInfo, ">>COMMAND: Logdata Infomation",
     ">>COMMAND: Logdata Information Command", true},
    {RequestKind::kLogClear, ">>COMMAND: Log Cnt Clear", ">>COMMAND: Log Cnt Clear Command", true},
    {RequestKind::kLists, ">>COMMAND: PRM SET List UpLoad Send",
     ">>COMMAND: PRM SET List Upload & SET Default Get Command", false},
    {RequestKind::kStoredChecksum, ">>COMMAND: Checksum", ">>COMMAND: Checksum", true},
    {RequestKind::kImageDownload, ">>COMMAND: Hex Download", ">>COMMAND: HEX DownLoad Command",
     true},
    {RequestKind::kImageUpload, ">>COMMAND: Hex UplLoad", ">>COMMAND: HEX UpLoad Command", true},
    {RequestKind::kFirmware, ">>COMMAND: Update Firmware", ">>COMMAND: Firmware Update Command",
     true},
    {RequestKind::kRead, ">>COMMAND: Read Command", ">>COMMAND: Read Command", true},
    // Short exchanges the program sends by itself: nothing traced, the display left alone.
    {RequestKind::kStartButton, nullptr, nullptr, false},
    {RequestKind::kButtonMask, ">>COMMAND: Button Mask NG", nullptr, false},
};

}  // namespace

// The first row with the kind wins, so a kind listed twice would only ever see its first row.
const RequestLines* LinesOf(qel::commands::RequestKind kind) {
    auto it = std::find_if(std::begin(kLines), std::end(kLines),
                           [kind](const RequestLines& row) { return row.kind == kind; });
    // The pointer refers to static storage and stays valid; callers must handle nullptr for kinds
    // the table omits.
    return it == std::end(kLines) ? nullptr : &*it;
}

}  // namespace qelshell
