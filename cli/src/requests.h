// The requests as this program's writer sends them (the front-end layer's one table), and the
// progress of a transfer shown as the command's progress.
#pragma once

#include <string_view>

#include "commands/request_table.h"
#include "reporter.h"
#include "session.h"

namespace qelcli {

// The request of `kind` for this program's writer. Only requests the writer has are asked for.
qel::commands::Request RequestOf(const CliVariant& variant, qel::commands::RequestKind kind);

// Shows a transfer's progress records as the command's progress.
RecordHandler TransferProgress(Reporter& reporter, std::string_view command);

}  // namespace qelcli
