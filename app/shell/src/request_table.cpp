/*
 * Holds one constant row per request the window can send, and finds a row by its number. The
 * session engine traces commandLine when a request is chosen, and dispatchLine and post once the
 * preceding reset has completed; device and timed pick the extra steps.
 */
#include "request_table.h"

#include <algorithm>
#include <iterator>

namespace qelshell {
namespace {

// Captureless lambdas convert to the plain function pointer in RequestRow, which lets the table be
// constexpr. Every post passes 0 for its further arguments. Start, image info and set delete are
// the only non-device rows, and set delete alone is not timed.
constexpr RequestRow kRequests[] = {
    {kReqBlank, ">>COMMAND: Blank Check", ">>COMMAND: Blank Check",
     [](SessionBlock* s) { return QelFlshBlnk(s, 0); }, true, true},
    {kReqErase, ">>COMMAND: Erase", ">>COMMAND: Erase",
     [](SessionBlock* s) { return QelFlshErase(s, 0, 0, 0); }, true, true},
    {kReqProgram, ">>COMMAND: Program", ">>COMMAND: Program",
     [](SessionBlock* s) { return QelFlshProgram(s, 0); }, true, true},
    {kReqVerify, ">>COMMAND: Verify", ">>COMMAND: Verify",
     [](SessionBlock* s) { return QelFlshVerify(s, 0); }, true, true},
    {kReqSecurity, ">>COMMAND: Security", ">>COMMAND: Security",
     [](SessionBlock* s) { return QelFlshSecurity(s, 0); }, true, true},
    {kReqDeviceChecksum, ">>COMMAND: Device Checksum", ">>COMMAND: Device Checksum",
     [](SessionBlock* s) { return QelFlashCheckSum(s, 0); }, true, true},
    {kReqEpv, ">>COMMAND: AutoProcedure(Epv)", ">>COMMAND: AutoProcedure(Epv)",
     [](SessionBlock* s) { return QelFlshEPV(s, 0); }, true, true},
    {kReqSignature, ">>COMMAND: Signature", ">>COMMAND: Signature Read",
     [](SessionBlock* s) { return QelFlshSigread(s, 0); }, true, true},
    {kReqStart, ">>COMMAND: Start Command", ">>COMMAND: Start Command",
     [](SessionBlock* s) { return QelStartCmd(s, 0); }, false, true},
    {kReqImageInfo, ">>COMMAND: Hex Info UplLoad", ">>COMMAND: HEX Info UpLoad Command",
     [](SessionBlock* s) { return QelHexInfoUpLoad(s, 0); }, false, true},
    {kReqSetDelete, ">>SET List Delete Command", ">>COMMAND: SET File Delete Command",
     [](SessionBlock* s) { return QelSETFileDelete(s, 0); }, false, false},
};

}  // namespace

// A linear search that returns the first row with that number, or nullptr for a number not listed,
// such as kReqProgressPoll.
const RequestRow* FindRequest(uint32_t number) {
    auto it = std::find_if(std::begin(kRequests), std::end(kRequests),
                           [number](const RequestRow& row) { return row.number == number; });
    return it == std::end(kRequests) ? nullptr : &*it;
}

}  // namespace qelshell
