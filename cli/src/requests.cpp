#include "requests.h"

#include <string>

namespace qelcli {

qel::commands::Request RequestOf(const CliVariant& variant, qel::commands::RequestKind kind) {
    if (auto request = qel::commands::RequestFor(kind, variant.gang)) return *request;
    // A command the program offers always names a request its writer has; a missing row is a
    // programming fault, and a request without an export is refused as not posted.
    qel::commands::Request none;
    none.kind = kind;
    none.post = [](SessionBlock*) { return uint32_t(QelERR_NULL_HANDLE); };
    return none;
}

RecordHandler TransferProgress(Reporter& reporter, std::string_view command) {
    return [&reporter, name = std::string(command)](const Record& record) {
        if (!record.Ends()) reporter.Progress(name, 0, record.val);
    };
}

}  // namespace qelcli
