// Steps of the transfer operations (one worker step each): images, stored parameter and
// setting files, firmware, read-back and the writer's logs.
#pragma once

#include <cstdint>

#include "devctl/qel.h"

namespace qel::transfers {

uint32_t HexDownloadStep(SessionBlock& session);
uint32_t HexUploadStep(SessionBlock& session);
uint32_t HexInfoStep(SessionBlock& session);

uint32_t PrmSendStep(SessionBlock& session);
uint32_t SetSendStep(SessionBlock& session);
uint32_t PrmUploadStep(SessionBlock& session);
uint32_t SetUploadStep(SessionBlock& session);
uint32_t SetPrmUploadStep(SessionBlock& session);
uint32_t PrmListStep(SessionBlock& session);
uint32_t SetListStep(SessionBlock& session);
uint32_t PrmSetListStep(SessionBlock& session);
uint32_t SetDeleteStep(SessionBlock& session);
uint32_t SetDefaultGetStep(SessionBlock& session);
uint32_t SetDefaultSetStep(SessionBlock& session);

uint32_t FirmwareUpdateStep(SessionBlock& session);  // gang state 50, single state 48
uint32_t ReadBackStep(SessionBlock& session);
uint32_t LogInfoStep(SessionBlock& session);
uint32_t LogClearStep(SessionBlock& session);

}  // namespace qel::transfers
