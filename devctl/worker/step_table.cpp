// Which step each worker state runs. States without a row have no step of their own.
#include "devctl/variant.h"
#include "ops/steps.h"
#include "worker/steps.h"

namespace qel::worker {
namespace {

struct StepRow {
    uint32_t state;
    Step step;
};

constexpr StepRow kGangOnly[] = {
    {QelSEQ_SBUTTONINFO, ops::StartButtonInfoStep},
    {QelSEQ_BTNMASK, ops::ButtonMaskStep},
};

// The single writer's firmware update runs in state 48.
constexpr StepRow kSingleOnly[] = {
    {QelSEQ_BTNMASK, nullptr},
};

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
};

template <size_t N>
Step Find(const StepRow (&rows)[N], uint32_t state) {
    for (const StepRow& row : rows)
        if (row.state == state) return row.step;
    return nullptr;
}

}  // namespace

Step StepFor(uint32_t state) {
    if (Step step = kGang ? Find(kGangOnly, state) : Find(kSingleOnly, state)) return step;
    return Find(kCommon, state);
}

}  // namespace qel::worker
