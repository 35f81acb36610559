/*
 * Builds the Request of each transfer and stored-file operation from a name, a number, a sequence
 * state and a library call, and gives a record handler that shows a transfer's progress. All of
 * them go through Make, so each post call receives the session block and 0.
 */
#include "transfer_requests.h"

#include <string>

namespace qelcli {
namespace {

Request Make(const char* name, uint32_t number, uint32_t state,
             uint32_t (*post)(SessionBlock*, uint32_t)) {
    Request request;
    request.name = name;
    request.number = number;
    request.state = state;
    // The function pointer is captured by value, and the second argument is always 0.
    request.post = [post](SessionBlock* s) { return post(s, 0); };
    return request;
}

}  // namespace

Request ImageDownloadRequest() {
    return Make("image download", 21, QelSEQ_HEXDOWNLOAD, QelHexDownLoad);
}
Request ImageUploadRequest() {
    return Make("image upload", 22, QelSEQ_HEXUPLOAD, QelHexUpLoad);
}
Request ImageInfoRequest() {
    return Make("image information", 23, QelSEQ_HEXINFO, QelHexInfoUpLoad);
}
Request StoredChecksumRequest() {
    return Make("checksum", 6, QelSEQ_CHECKSUM, QelCheckSum);
}
Request PrmSendRequest() {
    return Make("parameter file send", 13, QelSEQ_PRMSEND, QelPRMSend);
}
Request SetSendRequest() {
    return Make("setting file send", 16, QelSEQ_SETSEND, QelSETSend);
}
Request SetUploadRequest() {
    return Make("setting file upload", 17, QelSEQ_SETUPLOAD, QelSETUpLoad);
}
// The delete and read numbers come from the writer variant, and firmware takes its state from it.
Request SetDeleteRequest(const CliVariant& variant) {
    return Make("setting file delete", variant.deleteNumber, QelSEQ_SETDELETE, QelSETFileDelete);
}
Request SetDefaultSetRequest() {
    // Not in the application's table (its dialogs never send it): no number.
    return Make("default slot", 0, QelSEQ_SETDEFAULTSET, QelSETDefaultSet);
}
Request ReadRequest(const CliVariant& variant) {
    return Make("read", variant.readNumber, QelSEQ_READ, QelFlshRead);
}
Request FirmwareRequest(const CliVariant& variant) {
    return Make("firmware update", 27, variant.firmwareState, QelFIRMUpdate);
}
Request LogInfoRequest() {
    return Make("log information", 19, QelSEQ_LOGINFO, QelLogInfoUpLoad);
}
Request LogClearRequest() {
    return Make("log clear", 20, QelSEQ_LOGCLEAR, QelLogCntClear);
}
Request BuildNumberRequest() {
    return Make("build number", 0, QelSEQ_BUILDNO, QelFlshBuildNo);
}

RecordHandler TransferProgress(Reporter& reporter, std::string_view command) {
    // reporter is held by reference and must outlive the handler; the command name is copied, so
    // the view passed in may go away.
    return [&reporter, name = std::string(command)](const Record& record) {
        // Ending records are not shown, and progress goes out under socket 0.
        if (!record.Ends()) reporter.Progress(name, 0, record.val);
    };
}

}  // namespace qelcli
