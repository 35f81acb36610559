// Writer side of the file transfers: not served yet.
#include "answers.h"
#include "model.h"
#include "writer_codes.h"

namespace sim {

// Each generated handler refuses with kUnknownCommand under the head of the request it received,
// through Refusal with the model's variant.
#define QEL_SIM_NOT_YET(name)                                      \
    std::vector<uint8_t> WriterModel::name(const Request& r) {     \
        return Refusal(r.head, status::kUnknownCommand, variant_); \
    }
// The frame handlers are among these, so file, image and firmware frames are refused the same way
// as their start commands.
QEL_SIM_NOT_YET(OnPrmList)
QEL_SIM_NOT_YET(OnPrmDownload)
QEL_SIM_NOT_YET(OnPrmUpload)
QEL_SIM_NOT_YET(OnSetList)
QEL_SIM_NOT_YET(OnSetDownload)
QEL_SIM_NOT_YET(OnSetUpload)
QEL_SIM_NOT_YET(OnDefaultGet)
QEL_SIM_NOT_YET(OnDefaultSet)
QEL_SIM_NOT_YET(OnSetDelete)
QEL_SIM_NOT_YET(OnFileFrame)
QEL_SIM_NOT_YET(OnImageDownload)
QEL_SIM_NOT_YET(OnImageFrame)
QEL_SIM_NOT_YET(OnImageUpload)
QEL_SIM_NOT_YET(OnImageInfo)
QEL_SIM_NOT_YET(OnFirmwareUpdate)
QEL_SIM_NOT_YET(OnFirmwareFrame)
std::vector<uint8_t> WriterModel::EndPrmDownload() {
    // These end steps, and FirmwareAnswer below, answer with no bytes at all.
    return {};
}
std::vector<uint8_t> WriterModel::EndSetDownload() {
    return {};
}
std::vector<uint8_t> WriterModel::EndImageDownload() {
    return {};
}
std::vector<uint8_t> WriterModel::EndFirmwareUpdate() {
    return {};
}
std::vector<uint8_t> WriterModel::FirmwareAnswer(uint8_t, uint8_t) const {
    return {};
}

}  // namespace sim
