// Pulling the writer's stored-file lists and stored files into the session block.
#pragma once

#include <cstdint>

#include "devctl/qel.h"

namespace qel::transfers {

// Outcome of a pulled-file request: the link result and the status of the first answer.
struct PullResult {
    uint32_t link = 0;   // 0 or a link failure code
    uint8_t status = 1;  // status byte of the request's answer (1 when not read)
};

// Parameter-file list into PrmCount / PrmList. Status not 1 goes to WriterResult.
uint32_t PullPrmList(SessionBlock& session);
// The eight setting slots into SetCount / SetList.
uint32_t PullSetList(SessionBlock& session);
// Setting file of slot DefaultSetNumber into SettingImage, or of SelectedSetNumber into
// UploadedSetting when SetUploadSelected is set. Status 6 (no such file) and 16 end it early.
PullResult PullSetting(SessionBlock& session);
// Parameter file named by bytes 6..9 of SettingImage into Parameters.
PullResult PullPrmBySetting(SessionBlock& session);
// Parameter file of PrmList entry SelectedPrmIndex (gang) / SelectedPrmNumber (single).
PullResult PullPrmByListEntry(SessionBlock& session);

}  // namespace qel::transfers
