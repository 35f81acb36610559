// Command exports that only queue a request: their inputs are already in the session block,
// written by the caller before the call.
#include "api/post_request.h"

// Each use defines an export that ignores its second argument and returns PostRequest's code:
// QelERR_NULL_HANDLE for a null session, otherwise QelOK once the message is queued. QelOK
// therefore means only that the request is queued; the worker carries it out later. Nothing is
// copied under the lock, because these commands read inputs the caller has already written into
// the block.
#define QEL_COMMAND(name, message)                           \
    QEL_API uint32_t name(SessionBlock* session, uint32_t) { \
        return qel::api::PostRequest(session, message);      \
    }

// Each export is tied to the message its worker handles, and the wording of the two can differ:
// QelFlshBlnk posts QelMSG_BLANK, and QelFlshSigread posts QelMSG_SIGNATURE.
QEL_COMMAND(QelFlshEPV, QelMSG_EPV)
QEL_COMMAND(QelFlshEXPEPV, QelMSG_EXPEPV)
QEL_COMMAND(QelFlshBlnk, QelMSG_BLANK)
QEL_COMMAND(QelFlshProgram, QelMSG_PROGRAM)
QEL_COMMAND(QelFlshVerify, QelMSG_VERIFY)
QEL_COMMAND(QelFlshSecurity, QelMSG_SECURITY)
QEL_COMMAND(QelCheckSum, QelMSG_CHECKSUM)
QEL_COMMAND(QelFlashCheckSum, QelMSG_FLASH_CHECKSUM)
QEL_COMMAND(QelFlshSigread, QelMSG_SIGNATURE)
QEL_COMMAND(QelGetDeviceInfo, QelMSG_DEVICE_INFO)
QEL_COMMAND(QelProgress, QelMSG_PROGRESS)
QEL_COMMAND(QelStartCmd, QelMSG_START)
QEL_COMMAND(QelFlshBuildNo, QelMSG_BUILD_NO)
QEL_COMMAND(QelPRMSend, QelMSG_PRM_SEND)
QEL_COMMAND(QelPRMUpLoad, QelMSG_PRM_UPLOAD)
QEL_COMMAND(QelPRMListUpLoad, QelMSG_PRM_LIST)
QEL_COMMAND(QelSETSend, QelMSG_SET_SEND)
QEL_COMMAND(QelSETUpLoad, QelMSG_SET_UPLOAD)
QEL_COMMAND(QelSETListUpLoad, QelMSG_SET_LIST)
QEL_COMMAND(QelSETPRMUpLoad, QelMSG_SET_PRM_UPLOAD)
QEL_COMMAND(QelPRMSETListUpLoad, QelMSG_PRM_SET_LIST)
QEL_COMMAND(QelSETFileDelete, QelMSG_SET_DELETE)
QEL_COMMAND(QelSETDefaultGet, QelMSG_SET_DEFAULT_GET)
QEL_COMMAND(QelSETDefaultSet, QelMSG_SET_DEFAULT_SET)
QEL_COMMAND(QelHexDownLoad, QelMSG_HEX_DOWNLOAD)
QEL_COMMAND(QelHexUpLoad, QelMSG_HEX_UPLOAD)
QEL_COMMAND(QelHexInfoUpLoad, QelMSG_HEX_INFO)
QEL_COMMAND(QelFlshRead, QelMSG_READ)
QEL_COMMAND(QelLogInfoUpLoad, QelMSG_LOG_INFO)
QEL_COMMAND(QelLogCntClear, QelMSG_LOG_CLEAR)
QEL_COMMAND(QelFIRMUpdate, QelMSG_FIRM_UPDATE)

// Only the gang writer has start-button information and a button mask.
#if defined(QEL_VARIANT_GANG)
QEL_COMMAND(QelFlshSBtnInfo, QelMSG_SBTN_INFO)
QEL_COMMAND(QelFlshBtnMask, QelMSG_BTN_MASK)
#endif

QEL_API uint32_t QelFlshErase(SessionBlock* session, uint32_t, uint32_t, uint32_t) {
    // All three numeric arguments are ignored; erase takes its inputs from the session block like
    // the commands above.
    return qel::api::PostRequest(session, QelMSG_ERASE);
}

// Takes only the session, and queues QelMSG_GUI_QUIT, which differs from the QelMSG_QUIT that
// closing posts to end the worker.
QEL_API uint32_t QelFlshGUIQuit(SessionBlock* session) {
    return qel::api::PostRequest(session, QelMSG_GUI_QUIT);
}
