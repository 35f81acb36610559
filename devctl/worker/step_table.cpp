// Which step each worker state runs. States without a row have no step of their own.
#include "devctl/variant.h"
#include "ops/steps.h"
#include "transfers/steps.h"
#include "worker/steps.h"

namespace qel::worker {
namespace {

// Pairs a worker state with the step it runs; a row may hold a null step.
struct StepRow {
    uint32_t state;
    Step step;
};

// Consulted only when kGang is true, and its rows take precedence over kCommon for the same state.
constexpr StepRow kGangOnly[] = {
    {QelSEQ_SBUTTONINFO, ops::StartButtonInfoStep},
    {QelSEQ_BTNMASK, ops::ButtonMaskStep},
    {QelSEQ_FIRMUPDATE, transfers::FirmwareUpdateStep},
};

// The single writer's firmware update runs in state 48.
constexpr StepRow kSingleOnly[] = {
    {QelSEQ_BTNMASK, nullptr},
    {QelSEQ_SBUTTONINFO, transfers::FirmwareUpdateStep},
};

// Shared by both variants and searched only when the variant table yields no step.
constexpr StepRow kCommon[] = {
    {QelSEQ_RESET, ops::ResetStep},
    {QelSEQ_BLANK, ops::DeviceCommandStep},
    {QelSEQ_ERASE, ops::DeviceCommandStep},
    {QelSEQ_PROGRAM, ops::DeviceCommandStep},
    {QelSEQ_VERIFY, ops::DeviceCommandStep},
    {QelSEQ_FLASHCHECKSUM, ops::DeviceCommandStep},
    {QelSEQ_EPV, ops::DeviceCommandStep},
    {QelSEQ_EXPEPV, ops::DeviceCommandStep},
    {QelSEQ_SIGNATURE, ops::DeviceCommandStep},
    {QelSEQ_SECURITY, ops::DeviceCommandStep},
    {QelSEQ_PROGRESS, ops::ProgressStep},
    {QelSEQ_CHECKSUM, ops::StoredChecksumStep},
    {QelSEQ_START, ops::StartStep},
    {QelSEQ_BUILDNO, ops::BuildNumberStep},
    {QelSEQ_GUIQUIT, ops::QuitStep},
    {QelSEQ_PRMSEND, transfers::PrmSendStep},
    {QelSEQ_PRMUPLOAD, transfers::PrmUploadStep},
    {QelSEQ_PRMLIST, transfers::PrmListStep},
    {QelSEQ_HEXDOWNLOAD, transfers::HexDownloadStep},
    {QelSEQ_HEXUPLOAD, transfers::HexUploadStep},
    {QelSEQ_HEXINFO, transfers::HexInfoStep},
    {QelSEQ_SETSEND, transfers::SetSendStep},
    {QelSEQ_SETUPLOAD, transfers::SetUploadStep},
    {QelSEQ_SETLIST, transfers::SetListStep},
    {QelSEQ_PRMSETLIST, transfers::PrmSetListStep},
    {QelSEQ_SETDELETE, transfers::SetDeleteStep},
    {QelSEQ_SETPRMUPLOAD, transfers::SetPrmUploadStep},
    {QelSEQ_SETDEFAULTGET, transfers::SetDefaultGetStep},
    {QelSEQ_SETDEFAULTSET, transfers::SetDefaultSetStep},
    {QelSEQ_LOGINFO, transfers::LogInfoStep},
    {QelSEQ_LOGCLEAR, transfers::LogClearStep},
    {QelSEQ_READ, transfers::ReadBackStep},
};

// Linear scan where the first row with the state wins. The result is null both when no row matches
// and when the matching row's step is null.
template <size_t N>
Step Find(const StepRow (&rows)[N], uint32_t state) {
    for (const StepRow& row : rows)
        if (row.state == state) return row.step;
    return nullptr;
}

}  // namespace

// A null from the variant table does not end the lookup but falls through to kCommon. In the
// single variant, QelSEQ_BTNMASK finds the null row in kSingleOnly, then has no row in kCommon, so
// it gets null. QelSEQ_SBUTTONINFO gives FirmwareUpdateStep there and StartButtonInfoStep in the
// gang variant.
Step StepFor(uint32_t state) {
    if (Step step = kGang ? Find(kGangOnly, state) : Find(kSingleOnly, state)) return step;
    return Find(kCommon, state);
}

}  // namespace qel::worker
