// The requests of the transfers and stored-file operations, with the numbers the application's
// table gives them (they come back in the records' DstSts).
#pragma once

#include "cli_variant.h"
#include "reporter.h"
#include "session.h"

namespace qelcli {

Request ImageDownloadRequest();
Request ImageUploadRequest();
Request ImageInfoRequest();
Request StoredChecksumRequest();
Request PrmSendRequest();
Request SetSendRequest();
Request SetUploadRequest();
Request SetDeleteRequest(const CliVariant& variant);
Request SetDefaultSetRequest();
Request ReadRequest(const CliVariant& variant);
Request FirmwareRequest(const CliVariant& variant);
Request LogInfoRequest();
Request LogClearRequest();
Request BuildNumberRequest();

// Shows a transfer's progress records as the command's progress.
RecordHandler TransferProgress(Reporter& reporter, std::string_view command);

}  // namespace qelcli
