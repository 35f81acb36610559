// Steps of the device operations (one worker step each).
#pragma once

#include <cstdint>

#include "devctl/qel.h"

namespace qel::ops {

uint32_t ResetStep(SessionBlock& session);
uint32_t DeviceCommandStep(SessionBlock& session);  // blank .. signature, by State
uint32_t ProgressStep(SessionBlock& session);
uint32_t StoredChecksumStep(SessionBlock& session);
uint32_t StartStep(SessionBlock& session);
uint32_t BuildNumberStep(SessionBlock& session);
uint32_t StartButtonInfoStep(SessionBlock& session);  // gang
uint32_t ButtonMaskStep(SessionBlock& session);       // gang
uint32_t QuitStep(SessionBlock& session);

}  // namespace qel::ops
